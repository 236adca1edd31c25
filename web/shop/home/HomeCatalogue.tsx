import { useMemo, useRef, useState } from 'react';
import { useLocale } from '../../core/i18n/LocaleProvider';
import { detectPlatform } from '../../core/platform';
import type { CatalogueSnapshot } from '../../core/rpc/contract/unifiedProducts';
import { rpc } from '../../core/rpc/hooks';
import { CatalogueGrid, NoResults, Pager } from './CatalogueGrid';
import { ALL_PLATFORMS, type PlatformChoice } from './choices';
import { FilterBar } from './FilterBar';
import { MobileFilters } from './MobileFilters';
import {
  clampPage,
  filterCatalogue,
  pageCount,
  pageOf,
  platformOptions,
  prepareCatalogue,
  type StockFilter,
} from './pipeline';
import {
  RecentOrdersPlaceholder,
  RecentOrdersTicker,
  useRecentPurchases,
} from './RecentOrdersTicker';
import { usePageSize } from './usePageSize';

const LABELS_FRESH_MS = 60_000;

/**
 * The catalogue with its filters below the home header, started from a loaded snapshot and
 * following its refreshes.
 */
export function HomeCatalogue({ initialSnapshot }: { initialSnapshot: CatalogueSnapshot }) {
  const { locale } = useLocale();
  // The layout is settled before the first frame: the filter row's first appearance may open the
  // daily notice, which must never happen inside the mobile app.
  const [platform] = useState(detectPlatform);
  const snapshot = rpc.unifiedProducts.baseProducts.useQuery().data ?? initialSnapshot;
  const publicCategories = rpc.categories.publicList.useQuery(undefined, {
    staleTime: LABELS_FRESH_MS,
  }).data;
  const groups = rpc.unifiedProducts.categories.useQuery(undefined, {
    staleTime: LABELS_FRESH_MS,
  }).data;
  const recent = useRecentPurchases();

  const [search, setSearch] = useState('');
  const [stock, setStock] = useState<StockFilter>('all');
  const [choice, setChoice] = useState<PlatformChoice>(ALL_PLATFORMS);
  const [page, setPage] = useState(0);

  const items = snapshot.items;
  const auditMode = snapshot.auditMode === true;
  const prepared = useMemo(() => prepareCatalogue(items), [items]);
  const filtered = useMemo(
    () =>
      filterCatalogue(prepared, {
        platform: choice.platform,
        subcategory: choice.subcategory,
        stock,
        search,
      }),
    [prepared, choice, stock, search],
  );
  const options = useMemo(
    () => platformOptions(items, publicCategories, groups, locale),
    [items, publicCategories, groups, locale],
  );

  const gridRef = useRef<HTMLDivElement>(null);
  const { size: pageSize, measured } = usePageSize(gridRef, platform.shell === 'desktopShell');
  const pages = pageCount(filtered.length, pageSize);
  const current = clampPage(page, pages);
  // A page that no longer exists (fewer results, a smaller window) gives way to the last one.
  if (current !== page) setPage(current);
  const visible = pageOf(filtered, current, pageSize);

  const mobile = platform.shell === 'mobileShell';
  return (
    <>
      {recent.isPending ? (
        <RecentOrdersPlaceholder />
      ) : (
        recent.data && recent.data.length > 0 && <RecentOrdersTicker purchases={recent.data} />
      )}
      {mobile ? (
        <MobileFilters
          showChips={!auditMode && (publicCategories?.length ?? 0) > 0 && options.length > 0}
          options={options}
          platform={choice.platform}
          onPlatformChange={(code) => setChoice({ platform: code, subcategory: 'all' })}
          search={search}
          onSearchChange={setSearch}
        />
      ) : (
        <FilterBar
          auditMode={auditMode}
          options={options}
          platform={choice}
          onPlatformChange={setChoice}
          stock={stock}
          onStockChange={setStock}
          search={search}
          onSearchChange={setSearch}
          total={items.length}
          filtered={filtered.length}
        />
      )}
      <div ref={gridRef}>
        {visible.length > 0 ? (
          <CatalogueGrid items={visible} rate={snapshot.rate} />
        ) : (
          <NoResults />
        )}
      </div>
      {measured && pages > 1 && <Pager page={current} pages={pages} onPageChange={setPage} />}
    </>
  );
}
