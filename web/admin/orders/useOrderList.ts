import { useCallback, useEffect, useRef, useState } from 'react';
import type { AdminOrderListInput, AdminOrderRow } from '../../core/rpc/contract/orders';
import type { RpcCursor } from '../../core/rpc/contract/define';
import { useRpcContext } from '../../core/rpc/hooks';

export interface OrderFilter {
  email: string;
  orderId: string;
  category: string;
  subcategory: string;
}

export const EMPTY_FILTER: OrderFilter = { email: '', orderId: '', category: '', subcategory: '' };

const PAGE = 20;

interface ShownList {
  filter: OrderFilter | null;
  rows: AdminOrderRow[];
  cursor: RpcCursor | null;
  hasMore: boolean;
}

const NOTHING_SHOWN = { rows: [], cursor: null, hasMore: false };

interface OrderPage {
  rows: AdminOrderRow[];
  nextCursor: RpcCursor | null;
  hasMore: boolean;
}

/** The list's input: every filter trimmed, and left out when empty. */
export function orderListInput(filter: OrderFilter, limit = PAGE): AdminOrderListInput {
  const input: AdminOrderListInput = { limit };
  for (const name of ['email', 'orderId', 'category', 'subcategory'] as const) {
    const value = filter[name].trim();
    if (value) input[name] = value;
  }
  return input;
}

/**
 * The order list of the applied filter, fetched on demand and never from the cache. Each applied
 * filter gets a new generation; an answer of an older one (a first page or a further page that
 * was still on its way) is dropped, so a slow old search never replaces a newer one.
 */
export function useOrderList(applied: OrderFilter, onLoadFail: () => void) {
  const { client } = useRpcContext();
  // The shown list and the filter it answers; while they differ the first page is on its way.
  const [shown, setShown] = useState<ShownList>(() => ({ ...NOTHING_SHOWN, filter: null }));
  const [moreLoading, setMoreLoading] = useState(false);
  const generation = useRef(0);
  const busy = useRef(false);
  const failRef = useRef(onLoadFail);
  useEffect(() => {
    failRef.current = onLoadFail;
  });

  const fetchPage = useCallback(
    (input: AdminOrderListInput) =>
      client.query('orders.adminOrderList', input) as Promise<OrderPage>,
    [client],
  );

  useEffect(() => {
    const mine = ++generation.current;
    busy.current = true;
    fetchPage(orderListInput(applied)).then(
      (page) => {
        if (mine !== generation.current) return;
        busy.current = false;
        setShown({
          filter: applied,
          rows: page.rows,
          cursor: page.nextCursor ?? null,
          hasMore: page.hasMore,
        });
      },
      () => {
        if (mine !== generation.current) return;
        busy.current = false;
        setShown((old) => ({ ...old, filter: applied }));
        failRef.current();
      },
    );
  }, [applied, fetchPage]);

  const firstLoad = shown.filter !== applied;

  const loadMore = useCallback(() => {
    if (busy.current || shown.cursor === null) return;
    const mine = generation.current;
    busy.current = true;
    setMoreLoading(true);
    const settle = () => {
      if (mine === generation.current) busy.current = false;
      setMoreLoading(false);
    };
    fetchPage({ ...orderListInput(applied), beforeId: shown.cursor }).then(
      (page) => {
        settle();
        if (mine !== generation.current) return;
        setShown((old) => ({
          ...old,
          rows: [...old.rows, ...page.rows],
          cursor: page.nextCursor ?? null,
          hasMore: page.hasMore,
        }));
      },
      () => {
        settle();
        if (mine === generation.current) failRef.current();
      },
    );
  }, [applied, shown.cursor, fetchPage]);

  /** Fetches one order again and replaces its row in place; true when it was found. */
  const refreshOrder = useCallback(
    async (orderId: string): Promise<boolean> => {
      try {
        const page = await fetchPage({ orderId, limit: 1 });
        const fresh = page.rows.find((row) => row.orderId === orderId);
        if (!fresh) return false;
        setShown((old) => ({
          ...old,
          rows: old.rows.map((row) => (row.orderId === orderId ? fresh : row)),
        }));
        return true;
      } catch {
        return false;
      }
    },
    [fetchPage],
  );

  return {
    rows: shown.rows,
    hasMore: shown.hasMore,
    loading: firstLoad || moreLoading,
    firstLoad,
    loadMore,
    refreshOrder,
  };
}
