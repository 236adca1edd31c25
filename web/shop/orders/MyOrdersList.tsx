import { Loader2 } from 'lucide-react';
import { useRef } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { rpc } from '../../core/rpc/hooks';
import { useCustomerSession } from '../../core/session';
import { OrderRow } from './OrderRow';
import { fromMyOrderItem } from './orderState';
import { useNearViewport } from './useNearViewport';

export const MY_ORDERS_PAGE_SIZE = 8;

function PlaceholderRows() {
  return (
    <ul aria-busy="true" className="flex flex-col gap-3">
      {[0, 1, 2].map((index) => (
        <li
          key={index}
          data-testid="order-row-placeholder"
          className="h-24 animate-pulse rounded-xl border border-border bg-surface"
        />
      ))}
    </ul>
  );
}

/** The signed-in customer's orders, newest first, fetching further pages as the list scrolls. */
export function MyOrdersList() {
  const t = useTexts('order');
  const more = useTexts('orders');
  const common = useTexts('common');
  const session = useCustomerSession();
  const list = rpc.account.myOrders.useInfiniteQuery(
    { sessionToken: session.token, limit: MY_ORDERS_PAGE_SIZE },
    { enabled: session.token !== '' },
  );
  const sentinel = useRef<HTMLDivElement>(null);
  const { hasNextPage, isFetchingNextPage, isFetchNextPageError, fetchNextPage } = list;
  // After a failed page the list waits for the buyer instead of asking again in a loop.
  useNearViewport(
    sentinel,
    hasNextPage && !isFetchingNextPage && !isFetchNextPageError,
    () => void fetchNextPage(),
  );

  if (list.isPending) return <PlaceholderRows />;
  const orders = list.data?.pages.flatMap((page) => page.items) ?? [];
  if (orders.length === 0) {
    return (
      <p className="rounded-2xl border border-border bg-surface px-6 py-10 text-center text-muted">
        {t('myOrdersEmpty')}
      </p>
    );
  }

  return (
    <div className="flex flex-col gap-3">
      <ul className="flex flex-col gap-3">
        {orders.map((item) => (
          <OrderRow key={item.id} order={fromMyOrderItem(item)} />
        ))}
      </ul>
      {hasNextPage ? (
        <div
          ref={sentinel}
          data-testid="orders-sentinel"
          className="flex min-h-8 items-center justify-center gap-2 text-sm text-muted"
        >
          {isFetchingNextPage && (
            <>
              <Loader2 aria-hidden size={16} className="animate-spin" />
              <span role="status">{t('loadingMore')}</span>
            </>
          )}
          {isFetchNextPageError && !isFetchingNextPage && (
            <>
              <span>{more('loadFailed')}</span>
              <button
                type="button"
                onClick={() => void fetchNextPage()}
                className="rounded-lg border border-border px-2.5 py-1 text-xs font-medium text-foreground hover:bg-border/50 focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
              >
                {common('retry')}
              </button>
            </>
          )}
        </div>
      ) : (
        <p className="py-2 text-center text-sm text-muted">{t('noMore')}</p>
      )}
    </div>
  );
}
