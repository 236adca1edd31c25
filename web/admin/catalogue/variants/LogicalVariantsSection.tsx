import { keepPreviousData } from '@tanstack/react-query';
import { useEffect, useEffectEvent, useRef, useState } from 'react';
import type {
  AdminCategory,
  AdminSubcategory,
  LogicalVariantFilter,
  LogicalVariantListInput,
} from '../../../core/rpc/contract/categories';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { rpc } from '../../../core/rpc/hooks';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { errorTextClass, secondaryButtonClass } from '../../ui/styles';
import { BulkBar } from './BulkBar';
import { MergePanel } from './MergePanel';
import { PendingZone } from './PendingZone';
import { useDragReorder } from '../../ui/useDragReorder';
import { useVariantCrossDrop } from '../catalogueContext';
import {
  FOCUS_PAGE_SIZE,
  PAGE_SIZE,
  dragId,
  hasMember,
  movingVariant,
  pageCount,
  supplierName,
} from './rules';
import { VariantFilters } from './VariantFilters';
import { VariantRow } from './VariantRow';

export interface LogicalVariantsSectionProps {
  category: AdminCategory;
  subcategory: AdminSubcategory;
  suppliers: Supplier[];
  /** A supplier item whose variant should be brought into view, or null. */
  focusExternalId: number | null;
  onFocusDone: () => void;
  onMoveVariant: (v: { externalId: number; lvId: number; memberCount: number }) => void;
}

const HIGHLIGHT_MS = 1800;

interface FocusOutcome {
  lvId: number | null;
}

/** The variants of one subcategory: filters, bulk actions, rows, pager and pending groupings. */
export function LogicalVariantsSection({
  category,
  subcategory,
  suppliers,
  focusExternalId,
  onFocusDone,
  onMoveVariant,
}: LogicalVariantsSectionProps) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const [supplier, setSupplier] = useState('');
  const [filter, setFilter] = useState<LogicalVariantFilter>('all');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [mergeOpen, setMergeOpen] = useState(false);
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(new Set());
  const [highlight, setHighlight] = useState<number | null>(null);
  const [seenFocus, setSeenFocus] = useState<number | null>(null);
  const [handledFocus, setHandledFocus] = useState<number | null>(null);
  const [outcome, setOutcome] = useState<FocusOutcome | null>(null);
  const listRef = useRef<HTMLDivElement | null>(null);

  const codes = { category: category.code, subcategory: subcategory.code };
  const input: LogicalVariantListInput = {
    ...codes,
    page,
    pageSize: focusExternalId != null ? FOCUS_PAGE_SIZE : PAGE_SIZE,
    filter,
  };
  if (supplier) input.supplierCode = supplier;
  if (search.trim()) input.search = search.trim();
  const list = rpc.categories.listLogicalVariants.useQuery(input, {
    placeholderData: keepPreviousData,
  });
  const data = list.data;
  // Variant rows never reorder here: a drag only carries a variant onto another subcategory.
  const crossDrop = useVariantCrossDrop((draggedId) => {
    const variant = data?.items.find((item) => String(dragId(item)) === draggedId);
    return variant ? movingVariant(variant) : null;
  });
  const dragRef = useDragReorder<HTMLDivElement>(() => {}, crossDrop);

  // A new focus request widens the list so the variant is on the first page; the answer for that
  // list then decides, once, whether the variant is still in this subcategory.
  if (focusExternalId !== seenFocus) {
    setSeenFocus(focusExternalId);
    setHandledFocus(null);
    if (focusExternalId != null) {
      setSupplier('');
      setPage(1);
    }
  } else if (
    focusExternalId != null &&
    handledFocus !== focusExternalId &&
    data &&
    !list.isPlaceholderData &&
    !list.isFetching
  ) {
    setHandledFocus(focusExternalId);
    const target = data.items.find((variant) => hasMember(variant, focusExternalId));
    if (target) {
      setExpanded((open) => new Set(open).add(target.id));
      setHighlight(target.id);
    }
    setOutcome({ lvId: target?.id ?? null });
  }

  const focusDone = useEffectEvent(onFocusDone);
  useEffect(() => {
    if (!outcome) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    if (outcome.lvId != null) {
      const row = listRef.current?.querySelector(`[data-lv-id="${outcome.lvId}"]`);
      row?.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
      timer = setTimeout(() => setHighlight(null), HIGHLIGHT_MS);
    }
    focusDone();
    return () => clearTimeout(timer);
  }, [outcome]);

  const toPageOne =
    <T,>(set: (value: T) => void) =>
    (value: T) => {
      set(value);
      setPage(1);
    };
  const setOpen = (id: number, open: boolean) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (open) next.add(id);
      else next.delete(id);
      return next;
    });

  const pages = data ? pageCount(data.total, input.pageSize) : 1;
  const scopeName = language === 'zh' ? subcategory.label_zh : subcategory.label_en;
  const facetCount = data?.supplierFacets.find((facet) => facet.code === supplier)?.count;

  return (
    <section className="space-y-3 rounded-lg border border-[var(--border)] p-3 text-sm">
      <p className="text-[var(--muted)]">{t('lvHint')}</p>
      <VariantFilters
        suppliers={suppliers}
        data={data}
        supplier={supplier}
        filter={filter}
        search={search}
        mergeOpen={mergeOpen}
        onSupplier={toPageOne(setSupplier)}
        onFilter={toPageOne(setFilter)}
        onSearch={toPageOne(setSearch)}
        onToggleMerge={() => setMergeOpen((open) => !open)}
      />
      <BulkBar
        codes={codes}
        supplierCode={supplier || undefined}
        supplierLabel={supplier ? supplierName(suppliers, supplier) : undefined}
        scopeName={scopeName || subcategory.code}
        count={(supplier ? facetCount : data?.counts.all) ?? 0}
      />
      {mergeOpen && <MergePanel codes={codes} onClose={() => setMergeOpen(false)} />}
      <div
        ref={(element) => {
          listRef.current = element;
          dragRef(element);
        }}
        className="space-y-2"
      >
        {!data && list.isPending && <p className="text-[var(--muted)]">{t('loading')}</p>}
        {!data && list.isError && (
          <p role="alert" className={errorTextClass}>
            {list.error.message || t('toastOpFail')}
          </p>
        )}
        {data && data.total === 0 && <p className="text-[var(--muted)]">{t('lvSegEmpty')}</p>}
        {data?.items.map((variant) => (
          <VariantRow
            key={variant.id}
            variant={variant}
            suppliers={suppliers}
            expanded={expanded.has(variant.id)}
            highlighted={highlight === variant.id}
            onExpand={(open) => setOpen(variant.id, open)}
            onMoveVariant={onMoveVariant}
          />
        ))}
      </div>
      {pages > 1 && (
        <nav
          className="flex items-center gap-3"
          aria-label={t('variantPageInfo', { page, pages, total: data?.total ?? 0 })}
        >
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={page <= 1}
            onClick={() => setPage(page - 1)}
          >
            {t('variantPagePrev')}
          </button>
          <span>{t('variantPageInfo', { page, pages, total: data?.total ?? 0 })}</span>
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={page >= pages}
            onClick={() => setPage(page + 1)}
          >
            {t('variantPageNext')}
          </button>
        </nav>
      )}
      <PendingZone codes={codes} count={data?.counts.pending ?? 0} />
    </section>
  );
}
