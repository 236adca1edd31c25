import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import type { PlatformShell } from '../../core/platform';
import type { CatalogueItem } from '../../core/rpc/contract/unifiedProducts';
import { AnimatedNumber } from './AnimatedNumber';
import { pickTitle } from './localize';
import { cataloguePriceFormatter } from './money';
import { ProductIcon, resolveProductIcon } from '../../core/ui/logo/ProductIcon';

export interface CardLayout {
  icon: number;
  /** Height rule and padding of the card. */
  cardClass: string;
  /** The host's cards have a fixed height, so a partner's rating line costs a title line. */
  fixedHeight: boolean;
}

/** Icon edge and card size per shell: compact inside the apps, roomier in a browser. */
export function cardLayoutFor(shell: PlatformShell): CardLayout {
  if (shell === 'mobileShell') {
    return { icon: 52, cardClass: 'min-h-[150px] gap-1.5 p-2.5', fixedHeight: false };
  }
  if (shell === 'desktopShell') {
    // A card and the grid gap make one 180 px row, which is what the host's paging counts on.
    return { icon: 56, cardClass: 'h-[164px] gap-1 p-2.5', fixedHeight: true };
  }
  return { icon: 80, cardClass: 'min-h-[220px] gap-2 p-3', fixedHeight: false };
}

/** The partner badge: category and type, else the category, else the delivery label. */
export function partnerBadge(item: CatalogueItem): string | null {
  if (item.source !== 'accs') return null;
  if (item.category && item.subcategory) return `${item.category} · ${item.subcategory}`;
  return item.category || item.payType || null;
}

const badgeClass = 'rounded-full px-2 py-0.5 text-[11px] leading-4 font-semibold tabular-nums';
const priceClass = 'text-base font-bold text-amber-700 dark:text-amber-400';

interface ProductCardBodyProps {
  item: CatalogueItem;
  inStock: boolean;
  rate: number | null | undefined;
  layout: CardLayout;
}

/** What a card shows: stock and partner badges, picture, title, rating and price. */
export function ProductCardBody({ item, inStock, rate, layout }: ProductCardBodyProps) {
  const { locale } = useLocale();
  const common = useTexts('common');
  const home = useTexts('home');
  const format = cataloguePriceFormatter(locale, rate);
  const badge = partnerBadge(item);
  const rated = item.source === 'accs' && (item.rating > 0 || item.rejectRate > 0);
  const hasRange = item.maxPrice != null && item.maxPrice > item.minPrice;
  const titleLines = layout.fixedHeight && rated ? 'line-clamp-1' : 'line-clamp-2';

  return (
    <>
      <span className="flex min-h-5 w-full items-start justify-between gap-1">
        <span
          className={`${badgeClass} shrink-0 ${
            inStock
              ? 'bg-emerald-100 text-emerald-800 dark:bg-emerald-900/60 dark:text-emerald-200'
              : 'bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200'
          }`}
        >
          {inStock ? (
            <>
              <span className="sr-only">{common('stock')} </span>
              {item.totalStock}
            </>
          ) : (
            common('soldOut')
          )}
        </span>
        {badge && (
          <span
            className={`${badgeClass} min-w-0 truncate bg-amber-100 text-amber-900 dark:bg-amber-900/50 dark:text-amber-200`}
          >
            {badge}
          </span>
        )}
      </span>
      <ProductIcon
        icon={item.icon || resolveProductIcon(item.title, item.category, item.subcategory)}
        size={layout.icon}
      />
      <span
        data-card-title=""
        className={`${titleLines} text-center text-[13px] leading-snug font-medium sm:text-sm ${
          inStock ? '' : 'line-through decoration-1'
        }`}
      >
        {pickTitle(locale, item.title, item.titleEn)}
      </span>
      {rated && (
        <span className="flex gap-2 text-[11px] leading-4 tabular-nums">
          {item.rating > 0 && (
            <span className="text-amber-700 dark:text-amber-400">★ {item.rating.toFixed(1)}</span>
          )}
          {item.rejectRate > 0 && (
            <span className="text-muted">
              {home('rejectRate', { rate: item.rejectRate.toFixed(1) })}
            </span>
          )}
        </span>
      )}
      <span className="mt-auto flex w-full items-center justify-between gap-2">
        <span
          className={`rounded-md px-2 py-0.5 text-xs font-semibold whitespace-nowrap ${
            inStock
              ? 'bg-accent/15 text-amber-800 dark:text-amber-300'
              : 'text-slate-600 dark:text-slate-400'
          }`}
        >
          {inStock ? common('buy') : common('soldOut')}
        </span>
        <span className="flex min-w-0 items-baseline gap-1 whitespace-nowrap tabular-nums">
          {hasRange ? (
            <>
              <AnimatedNumber
                value={item.minPrice}
                format={format}
                animateOnMount
                className={priceClass}
              />
              <s className="text-[11px] text-muted">{format(item.maxPrice ?? item.minPrice)}</s>
            </>
          ) : (
            <span className={priceClass}>{format(item.minPrice)}</span>
          )}
        </span>
      </span>
    </>
  );
}
