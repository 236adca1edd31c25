import { rpc } from '../../../core/rpc/hooks';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { secondaryButtonClass } from '../../ui/styles';
import { applyScreenOrder, DEFAULT_LIST_RATE } from '../rules';
import { BulkAssignBar } from './BulkAssignBar';
import { ListFilters } from './ListFilters';
import { useDragReorder } from '../../ui/useDragReorder';
import { ShopProductCard } from './ShopProductCard';
import { SocialRow } from './SocialRow';
import { useListFilters } from './useListFilters';
import { useScreenOrder } from './useScreenOrder';
import { useTitleBackfill } from './useTitleBackfill';

const STALE_MS = 10_000;

/**
 * Every product the shop sells, shop products and supplier-listed ones together. The variant-name
 * condensing tool of the AccsMarket supplier opens from the supplier panel, not from here.
 */
export function UnifiedList() {
  const t = useAdminTexts();
  const filters = useListFilters();
  const list = rpc.unifiedProducts.listForAdmin.useInfiniteQuery(filters.input, {
    staleTime: STALE_MS,
  });
  const categories = rpc.unifiedProducts.categories.useQuery().data ?? [];
  const suppliers = rpc.suppliers.list.useQuery().data ?? [];
  const backfill = useTitleBackfill();
  const screenOrder = useScreenOrder(JSON.stringify(filters.input));
  // Only shop-product cards carry a drag id (and a grip only while the list is unfiltered).
  const dragRef = useDragReorder<HTMLUListElement>((ids) => void screenOrder.commitOrder(ids));

  const pages = list.data?.pages ?? [];
  const first = pages[0];
  const rate = first?.rate ?? DEFAULT_LIST_RATE;
  const rows = applyScreenOrder(
    pages.flatMap((page) => page.items),
    filters.unfiltered ? screenOrder.order : null,
  );

  return (
    <div className="space-y-3">
      <ListFilters filters={filters} categories={categories} suppliers={suppliers} />
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <span data-testid="upl-total">
          {t('uplTotalCount', { count: first?.total ?? rows.length })}
        </span>
        <button
          type="button"
          className={secondaryButtonClass}
          disabled={backfill.running}
          aria-busy={backfill.running}
          onClick={() => void backfill.run()}
        >
          {t('uplBackfillTitles')}
        </button>
        {backfill.progress ? (
          <span role="status" className="text-[var(--muted-foreground)]">
            {backfill.progress}
          </span>
        ) : null}
      </div>
      {filters.category ? (
        <BulkAssignBar category={filters.category} categories={categories} suppliers={suppliers} />
      ) : null}
      {list.isLoading ? (
        <ul aria-busy="true" className="space-y-2">
          {Array.from({ length: 6 }, (_, i) => (
            <li key={i} className="h-16 animate-pulse rounded-lg bg-black/5 dark:bg-white/10" />
          ))}
        </ul>
      ) : rows.length === 0 ? (
        <p className="text-sm text-[var(--muted-foreground)]">{t('uplNoMatch')}</p>
      ) : (
        <ul ref={dragRef} className="space-y-2" data-testid="upl-rows">
          {rows.map((row) =>
            row.source === 'domestic' ? (
              <ShopProductCard
                key={row.id}
                product={row}
                rate={rate}
                suppliers={suppliers}
                draggable={filters.unfiltered}
              />
            ) : (
              <SocialRow key={row.id} product={row} rate={rate} suppliers={suppliers} />
            ),
          )}
        </ul>
      )}
      {list.hasNextPage ? (
        <button
          type="button"
          className={secondaryButtonClass}
          disabled={list.isFetchingNextPage}
          onClick={() => void list.fetchNextPage()}
        >
          {t('uplLoadMore')}
        </button>
      ) : null}
    </div>
  );
}
