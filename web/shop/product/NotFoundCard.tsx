import { PackageX } from 'lucide-react';
import { useTexts } from '../../core/i18n/LocaleProvider';

/** Shown for an unknown key and for a product the service no longer has. */
export function NotFoundCard() {
  const t = useTexts('detail');
  return (
    <div
      role="status"
      className="mx-auto flex w-full max-w-xl flex-col items-center gap-3 rounded-2xl border border-border bg-surface px-6 py-12 text-center"
    >
      <PackageX aria-hidden="true" className="size-10 text-muted" />
      <h1 className="text-base font-medium">{t('notFound')}</h1>
    </div>
  );
}
