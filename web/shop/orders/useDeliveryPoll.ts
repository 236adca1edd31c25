import { useEffect, useRef, useState } from 'react';
import { rpc } from '../../core/rpc/hooks';
import { orderDisplayState, type DeliveryState } from './orderState';

export const DELIVERY_POLL_MS = 3000;

/**
 * The card's own copy of the delivery fields. While delivery is processing it asks the service
 * again every 3 s, without limit, and stops as soon as the state moves on or the card goes away.
 * A failed ask is ignored: the next tick simply tries again.
 */
export function useDeliveryPoll(orderId: string, seed: DeliveryState): DeliveryState {
  const [delivery, setDelivery] = useState<DeliveryState>(() => ({
    status: seed.status,
    kami: seed.kami,
    fulfill_status: seed.fulfill_status,
  }));
  const { mutateAsync: readOrder } = rpc.orders.byOrderId.useMutation();
  const read = useRef(readOrder);
  useEffect(() => {
    read.current = readOrder;
  });
  const processing = orderDisplayState(delivery) === 'processing';

  useEffect(() => {
    if (!processing) return;
    let live = true;
    let timer: ReturnType<typeof setTimeout>;
    const tick = async () => {
      try {
        const answer = await read.current(orderId);
        if (live && answer) {
          setDelivery({
            status: answer.status,
            kami: answer.kami,
            fulfill_status: answer.fulfill_status,
          });
        }
      } catch {
        // Ignored on purpose; see above.
      }
      if (live) timer = setTimeout(tick, DELIVERY_POLL_MS);
    };
    timer = setTimeout(tick, DELIVERY_POLL_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [processing, orderId]);

  return delivery;
}
