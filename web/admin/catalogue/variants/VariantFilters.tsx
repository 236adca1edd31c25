import { useId } from 'react';
import type {
  LogicalVariantFilter,
  LogicalVariantList,
} from '../../../core/rpc/contract/categories';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass, secondaryButtonClass } from '../../ui/styles';
import { supplierName } from './rules';

const PILLS: Array<[LogicalVariantFilter, string]> = [
  ['all', 'lvSegAll'],
  ['merged', 'lvSegMerged'],
  ['single', 'lvSegSingle'],
  ['pending', 'lvSegPending'],
];

interface VariantFiltersProps {
  suppliers: Supplier[];
  data: LogicalVariantList | undefined;
  supplier: string;
  filter: LogicalVariantFilter;
  search: string;
  mergeOpen: boolean;
  onSupplier: (code: string) => void;
  onFilter: (filter: LogicalVariantFilter) => void;
  onSearch: (text: string) => void;
  onToggleMerge: () => void;
}

export function VariantFilters(props: VariantFiltersProps) {
  const { suppliers, data, supplier, filter, search, mergeOpen } = props;
  const t = useAdminTexts();
  const selectId = useId();
  const pill = (active: boolean) =>
    `rounded-full border px-3 py-1 focus-visible:outline-2 focus-visible:outline-[var(--accent)] ${
      active
        ? 'border-slate-900 bg-slate-900 text-white dark:border-slate-100 dark:bg-slate-100 dark:text-slate-900'
        : 'border-[var(--border)] hover:bg-black/5 dark:hover:bg-white/10'
    }`;

  return (
    <div className="flex flex-wrap items-center gap-2">
      <label htmlFor={selectId} className="font-medium">
        {t('variantSupplierFilterLabel')}
      </label>
      <select
        id={selectId}
        className={`${inputClass} w-auto`}
        value={supplier}
        onChange={(event) => props.onSupplier(event.target.value)}
      >
        <option value="">{t('variantSupplierAll', { count: data?.counts.all ?? 0 })}</option>
        {data?.supplierFacets.map((facet) => (
          <option key={facet.code} value={facet.code}>
            {`${supplierName(suppliers, facet.code)} (${facet.count})`}
          </option>
        ))}
      </select>
      <div role="group" className="flex flex-wrap gap-1">
        {PILLS.map(([value, key]) => (
          <button
            key={value}
            type="button"
            aria-pressed={filter === value}
            className={pill(filter === value)}
            onClick={() => props.onFilter(value)}
          >
            {`${t(key)} ${data?.counts[value] ?? 0}`}
          </button>
        ))}
      </div>
      <input
        type="search"
        aria-label={t('lvSearchPlaceholder')}
        placeholder={t('lvSearchPlaceholder')}
        className={`${inputClass} w-56`}
        value={search}
        onChange={(event) => props.onSearch(event.target.value)}
      />
      <button
        type="button"
        aria-expanded={mergeOpen}
        className={secondaryButtonClass}
        onClick={props.onToggleMerge}
      >
        {`✦ ${t('lvMergeBtn')}`}
      </button>
    </div>
  );
}
