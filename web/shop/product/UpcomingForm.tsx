import { Clock } from 'lucide-react';
import { useProductPageTitle } from '../../core/chrome/pageTitleStore';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import type { ProductDetail } from '../../core/rpc/contract/unifiedProducts';
import { rpc } from '../../core/rpc/hooks';
import { pickTitle } from '../common/localize';
import { NotFoundCard } from './NotFoundCard';
import { NarrowSkeleton } from './ProductSkeletons';

/** A product whose order form is not in this client yet: its name and a plain notice. */
function UpcomingCard({ title }: { title: string }) {
  const t = useTexts('buy');
  useProductPageTitle(title);
  return (
    <div className="mx-auto flex w-full max-w-xl flex-col gap-3 rounded-2xl border border-border bg-surface p-6">
      <h1 className="text-xl font-semibold tracking-tight">{title}</h1>
      <p className="flex items-center gap-2 text-sm text-muted">
        <Clock aria-hidden="true" className="size-4 shrink-0" />
        {t('comingSoon')}
      </p>
    </div>
  );
}

/** Social products (types and variants) are ordered through their own form. */
export function UpcomingSocialForm({ detail }: { detail: ProductDetail }) {
  const { locale } = useLocale();
  return <UpcomingCard title={pickTitle(locale, detail.title, detail.titleEn)} />;
}

/** Partner-marketplace products are ordered through the partner's own checkout. */
export function UpcomingPartnerForm({ productId }: { productId: number }) {
  const { locale } = useLocale();
  const partner = rpc.unifiedProducts.byId.useQuery({ id: `a-${productId}` });
  if (partner.isPending) return <NarrowSkeleton />;
  const item = partner.data?.item;
  if (!item) return <NotFoundCard />;
  return <UpcomingCard title={pickTitle(locale, item.title, item.titleEn)} />;
}
