import { createStore, useStore } from '../store';

/**
 * How many replies in the support chat the customer has not seen yet. The chat widget
 * publishes it; the tab bar and the account screen mark their support entries while it is
 * above 0.
 */
export const unreadSupportCount = createStore<number>(0);

export function useUnreadSupportCount(): number {
  return useStore(unreadSupportCount);
}
