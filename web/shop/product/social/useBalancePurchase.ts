import { useCallback, useEffect, useRef, useState } from 'react';
import { useTexts } from '../../../core/i18n/LocaleProvider';
import { useAppRouter } from '../../../core/nav';
import type { ProductVariant } from '../../../core/rpc/contract/unifiedProducts';
import { useCustomerSession } from '../../../core/session';
import { toast } from '../../../core/toast';
import { orderDetailHref } from '../../payment/paymentWatchLoop';
import { createIntentKeys } from '../../payment/intentKeys';
import {
  postBalancePurchase,
  preparePartnerVariant,
  purchaseIntent,
  type BalanceOrder,
} from './balancePurchase';

/** One press of submit with the balance chosen. */
export interface BalanceAttempt {
  order: BalanceOrder;
  variant: ProductVariant;
  /** The typed e-mail: part of what identifies the purchase. */
  email: string;
}

/**
 * Paying from the balance: signs the buyer in first when needed and then carries on by itself,
 * sends the purchase with one idempotency key per intent, and on success refreshes the balance and
 * opens the order.
 */
export function useBalancePurchase() {
  const t = useTexts('buy');
  const session = useCustomerSession();
  const router = useAppRouter();
  const [busy, setBusy] = useState(false);
  const [signInOpen, setSignInOpen] = useState(false);
  const awaitingSignIn = useRef<BalanceAttempt | null>(null);
  const keys = useRef(createIntentKeys());
  const mounted = useRef(true);
  const running = useRef(false);
  const latest = useRef({ session, router, t });
  useEffect(() => {
    latest.current = { session, router, t };
  });

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const askToSignIn = useCallback((attempt: BalanceAttempt) => {
    awaitingSignIn.current = attempt;
    setSignInOpen(true);
  }, []);

  const purchase = useCallback(
    async (attempt: BalanceAttempt, freshToken?: string) => {
      const { session: now, t: text } = latest.current;
      const sessionToken = freshToken || now.token;
      if (!sessionToken) {
        askToSignIn(attempt);
        return;
      }
      if (running.current) return;
      running.current = true;
      setBusy(true);
      let outcome;
      try {
        await preparePartnerVariant(attempt.variant);
        const key = keys.current.keyFor(purchaseIntent(attempt.order, attempt.email));
        outcome = await postBalancePurchase({ ...attempt.order, sessionToken }, key);
      } finally {
        running.current = false;
        if (mounted.current) setBusy(false);
      }
      if (!mounted.current) return;
      switch (outcome.kind) {
        case 'paid':
          keys.current.forget();
          if (outcome.processing) toast.success(text('balancePayProcessing'));
          else toast.success(text('balancePaySuccess'));
          latest.current.session.refetch();
          latest.current.router.replace(orderDetailHref(outcome.orderId));
          return;
        case 'insufficient':
          toast.error(text('balanceInsufficient'));
          return;
        case 'unauthorized':
          askToSignIn(attempt);
          return;
        default:
          toast.error(outcome.message ?? text('orderFailed'));
      }
    },
    [askToSignIn],
  );

  /** The sign-in dialog reports success: carry on with the waiting purchase, if any. */
  const signedIn = useCallback(
    (token: string) => {
      const waiting = awaitingSignIn.current;
      awaitingSignIn.current = null;
      if (waiting) void purchase(waiting, token);
      else latest.current.session.refetch();
    },
    [purchase],
  );

  /** Dismissing the dialog drops the waiting purchase: it must not go through unasked later. */
  const changeSignInOpen = useCallback((open: boolean) => {
    setSignInOpen(open);
    if (!open) awaitingSignIn.current = null;
  }, []);

  return {
    busy,
    purchase,
    signInOpen,
    openSignIn: () => setSignInOpen(true),
    setSignInOpen: changeSignInOpen,
    signedIn,
  };
}
