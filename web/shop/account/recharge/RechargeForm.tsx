import { Loader2 } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useTexts } from '../../../core/i18n/LocaleProvider';
import type { CreateRechargeInput, RechargeMethod } from '../../../core/rpc/contract/account';
import { rpc } from '../../../core/rpc/hooks';
import { useCustomerSession } from '../../../core/session';
import { toast } from '../../../core/toast';
import { CryptoCurrencySelect } from '../../payment/CryptoCurrencySelect';
import { PaymentDialog } from '../../payment/PaymentDialog';
import { WECHAT_PAYMENT } from '../../payment/paymentWatchLoop';
import { cardClass, primaryButtonClass } from '../accountStyles';
import { AmountField } from './AmountField';
import { MethodTiles } from './MethodTiles';
import {
  DEFAULT_CRYPTO_CURRENCY,
  INITIAL_AMOUNT_TEXT,
  minimumDollars,
  paymentFromRecharge,
  readAmount,
  rechargeBlocked,
  type RechargePayment,
} from './rechargeRules';
import { useRechargeWatch } from './useRechargeWatch';

// The list of currencies changes rarely; a visit to the page need not ask again within this time.
const PAY_OPTIONS_FRESH_MS = 10 * 60_000;

interface PayState {
  open: boolean;
  payment: RechargePayment | null;
  amountUsd: number;
}

const NOT_PAYING: PayState = { open: false, payment: null, amountUsd: 0 };

/** Topping up the balance: amount, method, and the payment dialog watched until credited. */
export default function RechargeForm() {
  const t = useTexts('account');
  const recharge = useTexts('recharge');
  const session = useCustomerSession();
  const [amountText, setAmountText] = useState(INITIAL_AMOUNT_TEXT);
  const [method, setMethod] = useState<RechargeMethod>('weixin');
  const [currencyCode, setCurrencyCode] = useState(DEFAULT_CRYPTO_CURRENCY);
  const [pay, setPay] = useState<PayState>(NOT_PAYING);
  const options = rpc.nowpayments.payOptions.useQuery(undefined, {
    staleTime: PAY_OPTIONS_FRESH_MS,
  });
  const create = rpc.account.createRecharge.useMutation();

  const amount = readAmount(amountText);
  const currency = options.data?.find((option) => option.value === currencyCode);
  const blocked = rechargeBlocked({ amount, method, currency });
  const belowMinimum = method === 'nowpayments' && currency && amount < currency.minUsd;

  // Closing the dialog, however it happens, forgets the recharge: nothing more is asked about
  // it here, and a payment made later is credited by the service without a word on this page.
  const close = () => setPay((state) => ({ ...state, open: false }));
  const payment = pay.payment;
  useRechargeWatch({
    sessionToken: session.token,
    rechargeId: pay.open && payment ? payment.rechargeId : null,
    crypto: payment?.view === 'crypto',
    onCredited: () => {
      toast.success(t('rechargeSuccess'));
      session.refetch();
      close();
    },
    onExpired: () => {
      toast.error(t('rechargeExpired'));
      close();
    },
  });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (create.isPending) return;
    if (!(amount > 0)) {
      toast.error(t('amountPlaceholder'));
      return;
    }
    if (blocked) return;
    const request: CreateRechargeInput = {
      sessionToken: session.token,
      amountUsd: amount,
      payMethod: method,
    };
    if (method === 'nowpayments') request.payCurrency = currencyCode;
    try {
      const answer = await create.mutateAsync(request);
      setPay({ open: true, payment: paymentFromRecharge(answer, currencyCode), amountUsd: amount });
    } catch (error) {
      toast.error(error instanceof Error ? error.message : String(error));
    }
  };

  return (
    <>
      <form noValidate onSubmit={submit} className={`${cardClass} flex flex-col gap-6`}>
        <AmountField value={amountText} onChange={setAmountText} />
        <MethodTiles value={method} onChange={setMethod} />
        {method === 'nowpayments' && (
          <div className="flex flex-col gap-2">
            {options.isPending ? (
              <div aria-busy="true" className="h-16 animate-pulse rounded-xl bg-border/60" />
            ) : (
              <CryptoCurrencySelect
                label={t('selectCurrency')}
                options={options.data ?? []}
                value={currencyCode}
                onChange={setCurrencyCode}
                totalUsd={amount}
                emptyText={recharge('noCurrency')}
              />
            )}
            {belowMinimum && (
              <p className="text-sm text-red-700 dark:text-red-400">
                {t('cryptoMinHint', { min: minimumDollars(currency) })}
              </p>
            )}
          </div>
        )}
        <button
          type="submit"
          disabled={blocked}
          aria-busy={create.isPending}
          className={primaryButtonClass}
        >
          {create.isPending && <Loader2 aria-hidden size={16} className="animate-spin" />}
          {t('rechargeSubmit')}
        </button>
      </form>
      <PaymentDialog
        open={pay.open}
        onClose={close}
        price={payment?.amountCny ?? 0}
        priceText={`$${pay.amountUsd.toFixed(2)}`}
        qrCodeUrl={payment?.qrCodeUrl ?? ''}
        payUrl={payment?.payUrl}
        orderId={payment?.rechargeId}
        payment={payment?.view === 'crypto' ? 'crypto' : WECHAT_PAYMENT}
        cryptoInfo={payment?.crypto}
        cryptoHint={t('rechargePending')}
        wechatHint={t('rechargePending')}
      />
    </>
  );
}
