import { useEffect, useState } from 'react';
import type { UnifiedProductListInput } from '../../../core/rpc/contract/unifiedProducts';

export type SourceFilter = UnifiedProductListInput['source'];
/** "" for every supplier, "none" for products without one, else a supplier id. */
export type SupplierFilter = '' | 'none' | number;

export const SEARCH_DELAY_MS = 350;
export const PAGE_SIZE = 30;

/** The list's filters; the search text applies 350 ms after the last keystroke, trimmed. */
export function useListFilters() {
  const [source, setSource] = useState<SourceFilter>('all');
  const [category, setCategory] = useState('');
  const [supplier, setSupplier] = useState<SupplierFilter>('');
  const [searchText, setSearchText] = useState('');
  const [search, setSearch] = useState('');

  useEffect(() => {
    const timer = setTimeout(() => setSearch(searchText.trim()), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [searchText]);

  const input: Omit<UnifiedProductListInput, 'cursor'> = {
    source,
    ...(category ? { category } : {}),
    ...(supplier !== '' ? { supplierId: supplier } : {}),
    ...(search ? { search } : {}),
    limit: PAGE_SIZE,
  };
  // Dragging is offered only on the whole list: an order among filtered rows is ambiguous.
  const unfiltered = source === 'all' && !category && supplier === '' && !search;

  return {
    source,
    setSource,
    category,
    setCategory,
    supplier,
    setSupplier,
    searchText,
    setSearchText,
    input,
    unfiltered,
  };
}
