import { useEffect, useRef } from 'react';
import { rpc } from '../../../core/rpc/hooks';
import { postSettle } from '../../payment/postSettle';
import { RECHARGE_POLL_MS } from './rechargeRules';

/** Recharge status as the service reports it. */
export const RECHARGE_CREDITED = 1;
export const RECHARGE_EXPIRED = 2;

export interface RechargeWatch {
  sessionToken: string;
  /** The recharge being paid; null once it is forgotten, which ends every request. */
  rechargeId: string | null;
  /** Crypto recharges are also nudged to settle with the provider. */
  crypto: boolean;
  onCredited: () => void;
  onExpired: () => void;
}

/**
 * Follows a recharge while its payment dialog is open: the status every 3 s until it is credited
 * or has expired, and, for crypto, a settle request at once and every 3 s beside it. Failed status
 * reads are simply tried again at the next tick; settle requests never report.
 */
export function useRechargeWatch(watch: RechargeWatch): void {
  const { sessionToken, rechargeId, crypto } = watch;
  const active = rechargeId !== null && sessionToken !== '';
  const status = rpc.account.rechargeStatus.useQuery(
    { sessionToken, orderId: rechargeId ?? '' },
    {
      enabled: active,
      refetchInterval: RECHARGE_POLL_MS,
      // The buyer may be paying in another app; the answer must still arrive when they return.
      refetchIntervalInBackground: true,
      retry: false,
      staleTime: 0,
      gcTime: 0,
    },
  );

  const handlers = useRef(watch);
  useEffect(() => {
    handlers.current = watch;
  });

  const answer = active ? status.data?.status : undefined;
  useEffect(() => {
    if (answer === RECHARGE_CREDITED) handlers.current.onCredited();
    else if (answer === RECHARGE_EXPIRED) handlers.current.onExpired();
  }, [answer, rechargeId]);

  useEffect(() => {
    if (!active || !crypto) return;
    const settle = () =>
      void postSettle('/api/recharge/settle', { sessionToken, orderId: rechargeId });
    settle();
    const timer = setInterval(settle, RECHARGE_POLL_MS);
    return () => clearInterval(timer);
  }, [active, crypto, sessionToken, rechargeId]);
}
