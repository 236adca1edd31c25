import { useEffect, useMemo } from 'react';
import { rpc } from '../../core/rpc/hooks';
import type { StandardProduct } from '../../core/rpc/contract/products';
import { readCachedProduct, writeCachedProduct } from './productCache';

export interface StandardProductState {
  /** The fresh answer's item, else the one remembered from the last visit. */
  item: StandardProduct | null;
  /** True once the service has answered (or failed) for this product. */
  settled: boolean;
  /** True while the item on show is the remembered one. */
  fromCache: boolean;
}

/**
 * A standard product, shown at once from the last answer kept on this device while the service
 * is asked again; every fresh answer replaces it and is kept for the next visit.
 */
export function useStandardProduct(id: number, enabled = true): StandardProductState {
  const cached = useMemo(() => readCachedProduct(id), [id]);
  const query = rpc.products.byId.useQuery(id, { enabled });
  const { data } = query;

  useEffect(() => {
    if (data) writeCachedProduct(id, data);
  }, [id, data]);

  const fresh = data?.item ?? null;
  return {
    item: data ? fresh : (cached?.item ?? null),
    settled: data !== undefined || query.isError,
    fromCache: !data && Boolean(cached?.item),
  };
}
