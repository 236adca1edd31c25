import { useTexts } from '../../../core/i18n/LocaleProvider';
import type { ProductDetail } from '../../../core/rpc/contract/unifiedProducts';
import { AuroraBackdrop } from '../../common/AuroraBackdrop';
import { ProductIcon, resolveProductIcon } from '../../../core/ui/logo/ProductIcon';

/** The title a social product goes by: Chinese in zh, else English, else Chinese. */
export function socialTitle(locale: string, detail: ProductDetail): string {
  if (locale === 'zh') return detail.title ?? '';
  return detail.titleEn || detail.title || '';
}

/** The dark head of a social product: icon, the delivery promise and the title. */
export function SocialHeader({ detail, title }: { detail: ProductDetail; title: string }) {
  const t = useTexts('buy');
  const icon = detail.icon || resolveProductIcon(detail.title, detail.category);
  return (
    <header className="relative isolate overflow-hidden rounded-2xl bg-[#0c1a14] px-5 py-5 text-white">
      <AuroraBackdrop intensity={0.85} />
      <div className="relative flex items-center gap-4">
        <ProductIcon icon={icon} size={80} />
        <div className="flex min-w-0 flex-col items-start gap-2">
          <span className="rounded-full border border-emerald-300/40 bg-emerald-400/15 px-2.5 py-0.5 text-xs font-medium text-emerald-100">
            {t('autoDeliveryBadge')}
          </span>
          <h1 className="text-xl font-semibold tracking-tight break-words sm:text-2xl">{title}</h1>
        </div>
      </div>
    </header>
  );
}
