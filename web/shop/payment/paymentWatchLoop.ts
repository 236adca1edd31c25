import { orderDetailPath } from '../../core/nav/pathBuilders';

// The order watch itself, free of React, the router and the network so it can be driven step by
// step; `useOrderPaymentWatch` binds it to a screen.

/** The WeChat Pay method word, exactly as the service stores it. */
export const WECHAT_PAYMENT = '微信';

export const PAYMENT_POLL_MS = 3000;
export const ORDER_TIMED_OUT_TEXT = '订单已超时，请重新下单';

/** What the watch reads of an order's status answer. */
export interface OrderPaymentState {
  status: number;
  payment: string;
  order_id: string;
}

export interface OrderPaymentWatchDeps {
  readOrder: (orderId: string) => Promise<OrderPaymentState | null | undefined>;
  /** Asks the service to settle a WeChat order with the provider; its answer does not matter. */
  settleWeChat: (orderId: string) => Promise<unknown>;
  wait: (ms: number) => Promise<void>;
  closeDialog: () => void;
  /** Replaces the current page with the order page. */
  openOrder: (orderId: string) => void;
  timedOut: () => void;
}

export const orderDetailHref = (orderId: string) => orderDetailPath({ orderId });

/**
 * Follows one order until the service calls it paid or timed out. Only one status request is
 * ever outstanding; the returned function stops the watch at its next step. There is no deadline
 * of our own: only the service ends an unpaid order.
 */
export function watchOrderPayment(orderId: string, deps: OrderPaymentWatchDeps): () => void {
  let cancelled = false;
  const run = async () => {
    let current = orderId;
    for (;;) {
      let answer: OrderPaymentState | null | undefined;
      try {
        answer = await deps.readOrder(current);
      } catch {
        // The buyer can still find the order by its number; a failing check just stops here.
        return;
      }
      if (cancelled || !answer) return;
      if (answer.status === 1) {
        deps.closeDialog();
        deps.openOrder(answer.order_id || current);
        return;
      }
      if (answer.status === 2) {
        deps.timedOut();
        deps.closeDialog();
        return;
      }
      if (answer.status !== 0) return;

      await deps.wait(PAYMENT_POLL_MS);
      if (cancelled) return;
      const next = answer.order_id || current;
      if (answer.payment === WECHAT_PAYMENT) {
        try {
          await deps.settleWeChat(next);
        } catch {
          // Settling is a nudge to the provider; the next status read tells the truth either way.
        }
        if (cancelled) return;
      }
      current = next;
    }
  };
  void run();
  return () => {
    cancelled = true;
  };
}
