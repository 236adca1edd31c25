/**
 * Compile-time checks of the typed procedure hooks: `tsc` (part of `npm run lint`) fails when a
 * wrong call below stops being an error or a right one stops compiling. Nothing here runs.
 */
import type { AccountMe, LedgerEntry, PayOption } from '../../core/rpc/contract';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';

export function useWrongInputsDoNotCompile() {
  // @ts-expect-error the session token is text
  rpc.account.me.useQuery({ sessionToken: 1 });
  // @ts-expect-error the input is required
  rpc.account.me.useQuery();
  // @ts-expect-error a procedure takes only its own members
  rpc.account.me.useQuery({ sessionToken: 't', extra: true });
  // @ts-expect-error the order number is text
  rpc.orders.byOrderId.useMutation().mutate(12);
  // @ts-expect-error a read has no mutation hook
  rpc.account.me.useMutation();
  // @ts-expect-error a change has no query hook
  rpc.orders.create.useQuery();
  // @ts-expect-error only paginated lists have the infinite hook
  rpc.account.me.useInfiniteQuery({ sessionToken: 't' });
  // @ts-expect-error the list input leaves the cursor to the hook
  rpc.account.ledger.useInfiniteQuery({ sessionToken: 't', limit: 20, cursor: 'c' });

  const utils = useRpcUtils();
  // @ts-expect-error invalidation inputs are checked too
  void utils.account.me.invalidate({ sessionToken: null });
  // @ts-expect-error changes have no cache utilities
  void utils.orders.create;
}

export function useRightCallsCompile() {
  const me: AccountMe | undefined = rpc.account.me.useQuery({ sessionToken: 't' }).data;
  const options: PayOption[] | undefined = rpc.nowpayments.payOptions.useQuery().data;
  const email: string | undefined = rpc.account.me.useQuery(
    { sessionToken: 't' },
    { select: (answer) => answer.email ?? '', retry: false },
  ).data;
  const ledger = rpc.account.ledger.useInfiniteQuery({ sessionToken: 't', limit: 20 });
  const entries: LedgerEntry[] | undefined = ledger.data?.pages.flatMap((page) => page.items);
  const create = rpc.orders.create.useMutation({ onSuccess: (order) => order.order_id });
  const onePage = rpc.account.myOrders.useQuery({ sessionToken: 't', limit: 5 });

  const utils = useRpcUtils();
  void utils.account.me.invalidate();
  void utils.account.myOrders.invalidate({ sessionToken: 't', limit: 8 });
  const recent: Promise<Array<{ num: number }>> = utils.orders.recent.fetch(20);
  return { me, options, email, entries, create, onePage, recent };
}
