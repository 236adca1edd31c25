import { useCallback, useEffect, useRef } from 'react';
import { useAppRouter } from '../../core/nav';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { ORDER_TIMED_OUT_TEXT, orderDetailHref, watchOrderPayment } from './paymentWatchLoop';
import { postSettle } from './postSettle';

export {
  ORDER_TIMED_OUT_TEXT,
  PAYMENT_POLL_MS,
  WECHAT_PAYMENT,
  orderDetailHref,
  watchOrderPayment,
  type OrderPaymentState,
  type OrderPaymentWatchDeps,
} from './paymentWatchLoop';

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

const postSettleWeChat = (orderId: string) => postSettle('/api/orders/settle-wx', { orderId });

/**
 * `watchOrderPayment` bound to this screen: the status procedure, the router and the dialog's close
 * action. Every watch it starts ends when the screen unmounts; closing the dialog does not end it,
 * so a payment made after closing still opens the order page.
 */
export function useOrderPaymentWatch(closeDialog: () => void): (orderId: string) => void {
  const { mutateAsync: readOrder } = rpc.orders.byOrderId.useMutation();
  const router = useAppRouter();
  const latest = useRef({ closeDialog, router, readOrder });
  useEffect(() => {
    latest.current = { closeDialog, router, readOrder };
  });
  const stops = useRef(new Set<() => void>());

  useEffect(() => {
    const running = stops.current;
    return () => {
      for (const stop of running) stop();
      running.clear();
    };
  }, []);

  return useCallback((orderId: string) => {
    const stop = watchOrderPayment(orderId, {
      readOrder: (id) => latest.current.readOrder(id),
      settleWeChat: postSettleWeChat,
      wait: sleep,
      closeDialog: () => latest.current.closeDialog(),
      openOrder: (id) => latest.current.router.replace(orderDetailHref(id)),
      timedOut: () => toast.error(ORDER_TIMED_OUT_TEXT),
    });
    stops.current.add(stop);
  }, []);
}
