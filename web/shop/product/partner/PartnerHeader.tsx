import type { ReactNode } from 'react';
import { useLocale, useTexts } from '../../../core/i18n/LocaleProvider';
import type { PartnerProduct } from '../../../core/rpc/contract/unifiedProducts';
import { AuroraBackdrop } from '../../common/AuroraBackdrop';
import { ProductIcon, resolveProductIcon } from '../../../core/ui/logo/ProductIcon';
import { pickTitle } from '../../common/localize';
import { formatPriceRange, PARTNER_TEXT } from './partnerRules';

function Chip({ children }: { children: ReactNode }) {
  return (
    <span className="rounded-full border border-white/20 bg-white/10 px-2.5 py-0.5 text-xs font-medium text-white">
      {children}
    </span>
  );
}

function Pulse({ className }: { className: string }) {
  return <div className={`animate-pulse rounded-lg bg-white/10 ${className}`} />;
}

function Shell({ children }: { children: ReactNode }) {
  return (
    <header className="relative isolate overflow-hidden rounded-2xl bg-[#0c1a14] px-5 py-6 text-white">
      <AuroraBackdrop intensity={0.85} />
      <div className="relative flex flex-col items-center gap-4 text-center">{children}</div>
    </header>
  );
}

/** The dark head of a partner product: icon, chips, title, price range and rating. */
export function PartnerHeader({ product }: { product: PartnerProduct | null }) {
  const { locale } = useLocale();
  const t = useTexts('buy');
  const home = useTexts('home');
  if (!product) {
    return (
      <div aria-hidden="true" data-testid="partner-header-skeleton">
        <Shell>
          <ProductIcon size={176} />
          <Pulse className="h-5 w-48 rounded-full" />
          <Pulse className="h-7 w-56" />
          <Pulse className="h-8 w-32" />
        </Shell>
      </div>
    );
  }
  const { item } = product;
  const rating = item.rating ?? 0;
  const rejectRate = item.rejectRate ?? 0;
  return (
    <Shell>
      <ProductIcon
        icon={item.icon || resolveProductIcon(item.title, item.category, item.subcategory)}
        size={176}
      />
      <div className="flex flex-wrap justify-center gap-2">
        <Chip>{PARTNER_TEXT.cryptoChip}</Chip>
        <Chip>
          {t('stock')} <span className="tabular-nums">{item.totalStock}</span>
        </Chip>
        {item.category && item.subcategory && (
          <Chip>{`${item.category} · ${item.subcategory}`}</Chip>
        )}
      </div>
      <h1 className="text-xl font-semibold tracking-tight sm:text-2xl">
        {pickTitle(locale, item.title, item.titleEn)}
      </h1>
      <p className="text-3xl font-bold text-amber-300 tabular-nums">
        {formatPriceRange(item.minPrice, item.maxPrice, locale, product.rate)}
      </p>
      {rating > 0 && (
        <p className="text-sm text-white/85 tabular-nums">
          {`★ ${rating.toFixed(1)}`}
          {rejectRate > 0 && (
            <span className="ml-2 text-white/70">
              {home('rejectRate', { rate: rejectRate.toFixed(1) })}
            </span>
          )}
        </p>
      )}
    </Shell>
  );
}
