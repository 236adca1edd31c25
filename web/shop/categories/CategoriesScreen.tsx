import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import { LocaleLink } from '../../core/nav';
import { categoryPath } from '../../core/nav/pathBuilders';
import { rpc } from '../../core/rpc/hooks';
import { CARD_GRID_CLASS } from '../common/cardGrid';
import { ProductIcon } from '../../core/ui/logo/ProductIcon';
import { CATEGORIES_FRESH_MS, indexLabel } from './categoryRules';

const PLACEHOLDER_TILES = 10;
const tileClass =
  'flex min-h-[132px] flex-col items-center justify-center gap-3 rounded-2xl border border-border bg-surface p-4 text-center';

/** Every public platform as a tile leading to its category page. */
export function CategoriesScreen() {
  const { locale } = useLocale();
  const t = useTexts('category');
  const list = rpc.categories.publicList.useQuery(undefined, { staleTime: CATEGORIES_FRESH_MS });
  const categories = list.data ?? [];
  return (
    <section data-screen="categories" className="flex flex-col gap-6 py-4">
      <header className="flex flex-col gap-1">
        <h1 className="text-2xl font-semibold tracking-tight">{t('indexTitle')}</h1>
        <p className="text-sm text-muted">{t('indexSubtitle')}</p>
        <p className="text-xs text-muted tabular-nums">
          {t('indexCount', { count: categories.length })}
        </p>
      </header>
      {list.isPending ? (
        <div aria-busy="true" aria-hidden className={CARD_GRID_CLASS}>
          {Array.from({ length: PLACEHOLDER_TILES }, (_, index) => (
            <div key={index} data-skeleton-tile="" className={tileClass}>
              <div className="size-14 animate-pulse rounded-[22%] bg-slate-200 dark:bg-slate-700" />
              <div className="h-3 w-2/3 animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
            </div>
          ))}
        </div>
      ) : (
        <ul className={CARD_GRID_CLASS}>
          {categories.map((category) => (
            <li key={category.code}>
              <LocaleLink
                href={categoryPath(category.code)}
                className={`${tileClass} h-full shadow-sm transition-shadow hover:shadow-lg focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent`}
              >
                <ProductIcon icon={category.icon} size={56} />
                <span className="text-sm font-medium">{indexLabel(locale, category)}</span>
              </LocaleLink>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
