import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import type { CatalogueItem } from '../../core/rpc/contract/unifiedProducts';
import { CARD_GRID_CLASS, CARD_STAGGER_MS } from '../common/cardGrid';
import { ProductCard } from '../common/ProductCard';
import { zhOrEn } from './choices';

// Cards further down than this come in together with it, so a long list does not keep fading in
// for seconds on end.
const MAX_STAGGERED = 30;

export function CatalogueGrid({
  items,
  rate,
}: {
  items: readonly CatalogueItem[];
  rate: number | null | undefined;
}) {
  return (
    <div className={CARD_GRID_CLASS}>
      {items.map((item, index) => (
        <ProductCard
          key={item.id}
          item={item}
          rate={rate}
          delay={Math.min(index, MAX_STAGGERED) * CARD_STAGGER_MS}
        />
      ))}
    </div>
  );
}

export function NoResults() {
  const t = useTexts('home');
  return (
    <div className="flex flex-col items-center gap-2 rounded-2xl border border-dashed border-border px-6 py-14 text-center">
      <span aria-hidden className="text-4xl">
        🔍
      </span>
      <p className="font-medium">{t('noResults')}</p>
      <p className="text-sm text-muted">{t('noResultsHint')}</p>
    </div>
  );
}

const pagerButtonClass =
  'rounded-lg border border-border bg-surface px-3 py-1.5 text-sm shadow-sm transition-colors ' +
  'hover:bg-black/5 dark:hover:bg-white/10 disabled:cursor-not-allowed disabled:opacity-40 ' +
  'disabled:hover:bg-surface focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent';

/** Previous / next under the paged grid; `page` counts from 0. */
export function Pager({
  page,
  pages,
  onPageChange,
}: {
  page: number;
  pages: number;
  onPageChange: (page: number) => void;
}) {
  const { locale } = useLocale();
  const t = useTexts('home');
  return (
    <nav
      aria-label={zhOrEn(locale, '分页', 'Pages')}
      className="flex items-center justify-center gap-3 pt-1"
    >
      <button
        type="button"
        disabled={page <= 0}
        onClick={() => onPageChange(page - 1)}
        className={pagerButtonClass}
      >
        {t('prevPage')}
      </button>
      <span className="text-sm text-muted tabular-nums">
        {t('pageOf', { page: page + 1, pages })}
      </span>
      <button
        type="button"
        disabled={page >= pages - 1}
        onClick={() => onPageChange(page + 1)}
        className={pagerButtonClass}
      >
        {t('nextPage')}
      </button>
    </nav>
  );
}
