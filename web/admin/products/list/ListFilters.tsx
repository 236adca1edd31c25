import { useId } from 'react';
import type { CategoryGroup } from '../../../core/rpc/contract/unifiedProducts';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { SupplierOptions } from '../SupplierOptions';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass } from '../../ui/styles';
import type { SourceFilter, useListFilters } from './useListFilters';

interface Props {
  filters: ReturnType<typeof useListFilters>;
  categories: CategoryGroup[];
  suppliers: Supplier[];
}

const pillClass =
  'rounded-full border border-[var(--border)] px-3 py-1 text-sm aria-pressed:bg-slate-900 ' +
  'aria-pressed:text-white dark:aria-pressed:bg-slate-100 dark:aria-pressed:text-slate-900 ' +
  'focus-visible:outline-2 focus-visible:outline-[var(--accent)]';

export function ListFilters({ filters, categories, suppliers }: Props) {
  const t = useAdminTexts();
  const categoryId = useId();
  const supplierId = useId();
  const searchId = useId();
  const pills: Array<[SourceFilter, string]> = [
    ['all', t('uplSourceAll')],
    ['domestic', t('uplSourceDomestic')],
    ['accs', t('uplSourceSocial')],
  ];

  return (
    <div className="flex flex-wrap items-center gap-2">
      <div className="flex gap-1" role="group" aria-label={t('uplSourceAll')}>
        {pills.map(([value, label]) => (
          <button
            key={value}
            type="button"
            className={pillClass}
            aria-pressed={filters.source === value}
            onClick={() => filters.setSource(value)}
          >
            {label}
          </button>
        ))}
      </div>
      <label htmlFor={categoryId} className="sr-only">
        {t('uplAllCategories')}
      </label>
      <select
        id={categoryId}
        className={`${inputClass} w-auto`}
        value={filters.category}
        onChange={(event) => filters.setCategory(event.target.value)}
      >
        <option value="">{t('uplAllCategories')}</option>
        {categories.map((c) => (
          <option key={c.platform} value={c.platform}>
            {`${c.labelZh || c.platform} (${c.productCount ?? 0})`}
          </option>
        ))}
      </select>
      <label htmlFor={supplierId} className="sr-only">
        {t('uplAllSuppliers')}
      </label>
      <select
        id={supplierId}
        className={`${inputClass} w-auto`}
        value={String(filters.supplier)}
        onChange={(event) => {
          const value = event.target.value;
          filters.setSupplier(value === '' || value === 'none' ? value : Number(value));
        }}
      >
        <option value="">{t('uplAllSuppliers')}</option>
        <option value="none">{t('uplUnassigned')}</option>
        <SupplierOptions suppliers={suppliers} />
      </select>
      <label htmlFor={searchId} className="sr-only">
        {t('uplSearchPlaceholder')}
      </label>
      <input
        id={searchId}
        type="search"
        className={`${inputClass} w-56`}
        placeholder={t('uplSearchPlaceholder')}
        value={filters.searchText}
        onChange={(event) => filters.setSearchText(event.target.value)}
      />
    </div>
  );
}
