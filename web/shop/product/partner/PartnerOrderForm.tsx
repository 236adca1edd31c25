import { useState, type FormEvent } from 'react';
import { useProductPageTitle } from '../../../core/chrome/pageTitleStore';
import { useLocale, useTexts } from '../../../core/i18n/LocaleProvider';
import { rpc } from '../../../core/rpc/hooks';
import { useCustomerSession } from '../../../core/session';
import { toast } from '../../../core/toast';
import { pickTitle } from '../../common/localize';
import { DriftButton } from '../DriftButton';
import { NotFoundCard } from '../NotFoundCard';
import { OrderEmailField } from '../OrderEmailField';
import { WECHAT_PAY } from '../orderRules';
import { QuantityField } from '../QuantityField';
import { Spinner } from '../Spinner';
import { StickyPurchaseBar } from '../StickyPurchaseBar';
import { PartnerHeader } from './PartnerHeader';
import { createIntentKeys } from '../../payment/intentKeys';
import { partnerIntent, placePartnerOrder } from './partnerOrder';
import { PartnerPaymentBox } from './PartnerPaymentBox';
import { PartnerResultCard } from './PartnerResultCard';
import {
  checkPartnerOrder,
  DEFAULT_PAYMENT_SYSTEM,
  formatFromTotal,
  PARTNER_TEXT,
  type PaymentGroup,
} from './partnerRules';

interface CreatedOrder {
  paymentUrl: string;
  orderId: string;
}

/** The order form of a partner-marketplace product, paid on the partner's own payment page. */
export function PartnerOrderForm({ productId }: { productId: number }) {
  const { locale } = useLocale();
  const t = useTexts('buy');
  const session = useCustomerSession();
  const query = rpc.unifiedProducts.byId.useQuery({ id: `a-${productId}` });
  const [email, setEmail] = useState('');
  const [quantityText, setQuantityText] = useState('1');
  const [group, setGroup] = useState<PaymentGroup>('crypto');
  const [fiatMethod, setFiatMethod] = useState(WECHAT_PAY);
  const [paymentSystem, setPaymentSystem] = useState(DEFAULT_PAYMENT_SYSTEM);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [created, setCreated] = useState<CreatedOrder | null>(null);
  const [intentKeys] = useState(() => createIntentKeys());

  const product = query.data ?? null;
  const item = product?.item ?? null;
  const title = item ? pickTitle(locale, item.title, item.titleEn) : null;
  useProductPageTitle(title);

  if (query.isError) return <NotFoundCard />;

  const submit = async () => {
    if (!item || busy) return;
    const problem = checkPartnerOrder({
      group,
      signedIn: session.isLoggedIn,
      email,
      quantityText,
      stock: item.totalStock,
    });
    if (problem?.tone === 'neutral') {
      toast.message(t(problem.key), { icon: '🛠️' });
      return;
    }
    if (problem) {
      setError(t(problem.key));
      return;
    }
    setBusy(true);
    setError('');
    const request = {
      productId,
      quantity: Number(quantityText),
      email: session.isLoggedIn ? session.email : email,
      paymentSystem,
    };
    const outcome = await placePartnerOrder(request, intentKeys.keyFor(partnerIntent(request)));
    if (outcome.ok) {
      setCreated({ paymentUrl: outcome.paymentUrl, orderId: outcome.orderId });
    } else if (outcome.failure === 'noPayment') {
      // The partner took the order but gave nothing to pay on: say so rather than stall.
      setError(t('orderFailed'));
      toast.error(t('orderFailed'));
    } else {
      setError(outcome.message);
    }
    setBusy(false);
  };
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void submit();
  };

  return (
    <div className="mx-auto flex w-full max-w-xl flex-col gap-4" data-testid="partner-form">
      <PartnerHeader product={product} />
      {created ? (
        <PartnerResultCard paymentUrl={created.paymentUrl} orderId={created.orderId} />
      ) : (
        <>
          <form
            noValidate
            onSubmit={onSubmit}
            className="flex flex-col gap-4 rounded-2xl border border-border bg-surface p-5"
          >
            <OrderEmailField
              accountEmail={session.isLoggedIn ? session.email : null}
              value={email}
              onChange={setEmail}
            />
            <QuantityField
              value={quantityText}
              stock={item?.totalStock ?? 1}
              onChange={setQuantityText}
            />
            <PartnerPaymentBox
              group={group}
              fiatMethod={fiatMethod}
              paymentSystem={paymentSystem}
              onGroup={setGroup}
              onFiatMethod={setFiatMethod}
              onPaymentSystem={setPaymentSystem}
            />
            {error && (
              <p role="alert" className="text-sm text-red-600 dark:text-red-400">
                {error}
              </p>
            )}
            <DriftButton
              type="submit"
              disabled={busy || !item}
              aria-busy={busy}
              className="flex min-h-12 w-full items-center justify-center gap-2 rounded-xl bg-emerald-700 px-5 text-base font-semibold text-white hover:bg-emerald-800 focus-visible:ring-2 focus-visible:ring-accent focus-visible:ring-offset-2 focus-visible:outline-none disabled:opacity-60 dark:bg-emerald-500 dark:text-emerald-950 dark:hover:bg-emerald-400 dark:focus-visible:ring-offset-surface"
            >
              {busy && <Spinner />}
              {busy ? PARTNER_TEXT.submitting : t('submit')}
            </DriftButton>
            <p className="text-center text-xs text-muted">{PARTNER_TEXT.footnote}</p>
          </form>
          <StickyPurchaseBar
            context={title}
            total={item ? formatFromTotal(item.minPrice, quantityText, locale, product?.rate) : '—'}
            submitLabel={busy ? PARTNER_TEXT.submitting : t('submit')}
            disabled={!item}
            busy={busy}
            onSubmit={() => void submit()}
          />
        </>
      )}
    </div>
  );
}
