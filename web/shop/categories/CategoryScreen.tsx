import { ArrowRight } from 'lucide-react';
import type { ReactNode } from 'react';
import { useParams } from 'react-router';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import { LocaleLink, PATHS } from '../../core/nav';
import { shortProductPath } from '../../core/nav/pathBuilders';
import { rpc } from '../../core/rpc/hooks';
import { AuroraBackdrop } from '../common/AuroraBackdrop';
import { CardGridSkeleton } from '../common/CardGridSkeleton';
import { CARD_GRID_CLASS, CARD_STAGGER_MS } from '../common/cardGrid';
import { pickLocalized } from '../common/localize';
import { rateOrDefault } from '../common/money';
import { ProductCard } from '../common/ProductCard';
import { ProductIcon } from '../../core/ui/logo/ProductIcon';
import { zhOrEn } from '../home/choices';
import { CategoryFaq } from './CategoryFaq';
import { categoryProducts, CATEGORIES_FRESH_MS, countInStock, findCategory } from './categoryRules';

const linkClass =
  'inline-flex items-center gap-1 rounded text-sm font-medium text-amber-700 hover:underline dark:text-amber-400 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent';

function HomeLink() {
  const t = useTexts('category');
  return (
    <LocaleLink href={PATHS.home} className={linkClass}>
      {t('viewAllProducts')}
      <ArrowRight aria-hidden className="size-4" />
    </LocaleLink>
  );
}

function EmptyCard({ children }: { children: ReactNode }) {
  return (
    <div
      data-testid="category-empty"
      className="flex flex-col items-center gap-3 rounded-2xl border border-dashed border-border bg-surface px-6 py-12 text-center"
    >
      <span aria-hidden className="text-4xl">
        🗂️
      </span>
      {children}
    </div>
  );
}

function Screen({ children }: { children: ReactNode }) {
  return (
    <section data-screen="category" className="flex flex-col gap-6 py-4">
      {children}
    </section>
  );
}

/** One platform's page: a short introduction, all its products and the common questions. */
export function CategoryScreen() {
  const { slug = '' } = useParams();
  const { locale } = useLocale();
  const t = useTexts('category');
  const list = rpc.categories.publicList.useQuery(undefined, { staleTime: CATEGORIES_FRESH_MS });
  const snapshot = rpc.unifiedProducts.baseProducts.useQuery();

  if (list.isPending || snapshot.isPending) {
    return (
      <Screen>
        <CardGridSkeleton />
      </Screen>
    );
  }
  const category = findCategory(list.data, slug);
  if (!category) {
    return (
      <Screen>
        <EmptyCard>
          <h1 className="font-medium">{t('emptyTitle')}</h1>
          <LocaleLink href={PATHS.home} className={linkClass}>
            {t('viewAllProducts')}
          </LocaleLink>
        </EmptyCard>
      </Screen>
    );
  }

  const name = pickLocalized(
    locale,
    category.labelZh,
    category.labelEn,
    category.labelJa,
    category.labelKo,
  );
  const products = categoryProducts(snapshot.data?.items, slug);
  const rate = rateOrDefault(snapshot.data?.rate);

  return (
    <Screen>
      <nav aria-label={zhOrEn(locale, '面包屑导航', 'Breadcrumb')}>
        <ol className="flex items-center gap-2 text-sm text-muted">
          <li>
            <LocaleLink
              href={PATHS.home}
              className="rounded hover:underline focus-visible:outline-2 focus-visible:outline-accent"
            >
              {t('breadcrumbHome')}
            </LocaleLink>
          </li>
          <li aria-hidden>/</li>
          <li aria-current="page" className="text-foreground">
            {name}
          </li>
        </ol>
      </nav>
      <header className="relative isolate overflow-hidden rounded-2xl bg-[#0c1a14] px-5 py-8 text-white">
        <AuroraBackdrop />
        <div className="relative flex flex-col items-center gap-4 text-center">
          <ProductIcon icon={category.icon} size={88} />
          <span className="rounded-full border border-white/20 bg-white/10 px-3 py-0.5 text-xs font-medium">
            {zhOrEn(locale, '即时发货 · 自助下单', 'Instant · Self-service')}
          </span>
          <h1 className="text-2xl font-semibold tracking-tight sm:text-3xl">
            {t('heading', { name })}
          </h1>
          <p className="max-w-2xl text-sm text-white/80">{t('intro', { name })}</p>
        </div>
      </header>
      {products.length === 0 ? (
        <EmptyCard>
          <h2 className="font-medium">{t('emptyTitle')}</h2>
          <p className="text-sm text-muted">{t('emptyHint')}</p>
          <HomeLink />
        </EmptyCard>
      ) : (
        <section aria-labelledby="category-products-heading" className="flex flex-col gap-3">
          <div className="flex items-baseline justify-between gap-3">
            <h2 id="category-products-heading" className="text-lg font-semibold">
              {t('productsTitle', { name })}
            </h2>
            <span data-testid="category-count" className="text-sm text-muted tabular-nums">
              {t('countLabel', { count: countInStock(products) })}
            </span>
          </div>
          <div className={CARD_GRID_CLASS}>
            {products.map((item, index) => (
              <ProductCard
                key={item.id}
                item={item}
                rate={rate}
                delay={index * CARD_STAGGER_MS}
                productHref={shortProductPath}
              />
            ))}
          </div>
        </section>
      )}
      <CategoryFaq />
      <div className="flex justify-center">
        <HomeLink />
      </div>
    </Screen>
  );
}
