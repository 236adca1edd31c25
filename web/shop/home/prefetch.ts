import { contract } from '../../core/rpc/contract';
import { createRpcUtils, type RpcContextValue } from '../../core/rpc/hooks';
import { RECENT_PURCHASES } from './RecentOrdersTicker';

/**
 * Asks for what the home screen shows (the catalogue and the recent purchases, in one batch) as
 * soon as the page's client exists, rather than once the screen has rendered: the screen's own
 * queries then find the answer on its way.
 */
export function prefetchHome(rpc: RpcContextValue): void {
  const utils = createRpcUtils(contract, rpc);
  // A failure here is the screen's to show: its own queries retry.
  void utils.unifiedProducts.baseProducts.fetch().catch(() => {});
  void utils.orders.recent.fetch(RECENT_PURCHASES).catch(() => {});
}
