import { useCallback, useEffect, useRef, useState } from 'react';
import type { OrderRequest } from '../../core/rpc/contract/orders';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { cryptoDetails } from '../payment/cryptoDetails';
import type { PaymentDialogProps } from '../payment/PaymentDialog';
import { useOrderPaymentWatch } from '../payment/watchOrderPayment';
import { WECHAT_PAY } from './orderRules';

/** What the payment dialog shows for the order being paid. */
export type WeChatDialogState = Pick<
  PaymentDialogProps,
  'open' | 'price' | 'qrCodeUrl' | 'payUrl' | 'orderId' | 'priceText' | 'cryptoInfo'
> & { payment: string };

const CLOSED: WeChatDialogState = {
  open: false,
  price: 0,
  qrCodeUrl: '',
  payUrl: null,
  payment: WECHAT_PAY,
};

/**
 * Creating a WeChat Pay or crypto order and following it. The dialog opens before the service
 * answers, so the buyer sees it loading at once; the order's QR or transfer details fill it in
 * when they arrive, and the watch then takes the buyer to the order page once it is paid.
 */
export function useWeChatCheckout() {
  const [dialog, setDialog] = useState<WeChatDialogState>(CLOSED);
  const close = useCallback(() => setDialog((current) => ({ ...current, open: false })), []);
  const watch = useOrderPaymentWatch(close);
  const { mutateAsync: createOrder } = rpc.orders.create.useMutation();
  const attempt = useRef(0);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const checkout = useCallback(
    async (request: OrderRequest, price: number, priceText?: string) => {
      const current = ++attempt.current;
      setDialog({
        open: true,
        price,
        priceText,
        qrCodeUrl: '',
        payUrl: null,
        payment: request.payment,
      });
      let order;
      try {
        order = await createOrder(request);
      } catch (error) {
        // The dialog stays in its loading state until the buyer closes it.
        if (mounted.current) toast.error(error instanceof Error ? error.message : String(error));
        return;
      }
      // A watch started after leaving the page could never be stopped; a superseded attempt's QR
      // was never shown, so nobody can pay it.
      if (!mounted.current || current !== attempt.current) return;
      setDialog((state) => ({
        ...state,
        orderId: order.order_id,
        qrCodeUrl: order.qrcode_url ?? '',
        payUrl: order.pay_url ?? null,
        cryptoInfo: order.qrcode_url ? null : cryptoDetails(order, request.payCurrency),
      }));
      watch(order.order_id);
    },
    [createOrder, watch],
  );

  return { dialog, close, checkout };
}
