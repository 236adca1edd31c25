import { useState, type FormEvent } from 'react';
import { useProductPageTitle } from '../../core/chrome/pageTitleStore';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import { useCustomerSession } from '../../core/session';
import { toast } from '../../core/toast';
import { pickTitle } from '../common/localize';
import { PaymentDialog } from '../payment/PaymentDialog';
import { DriftButton } from './DriftButton';
import { OrderEmailField } from './OrderEmailField';
import { checkStandardOrder, formatYuan, WECHAT_PAY, yuanTotal } from './orderRules';
import { PaymentMethodSelect } from './PaymentMethodSelect';
import { ProductHeader } from './ProductHeader';
import { FormCardSkeleton } from './ProductSkeletons';
import { QuantityField } from './QuantityField';
import { Spinner } from './Spinner';
import { StickyPurchaseBar } from './StickyPurchaseBar';
import { useStandardProduct } from './useStandardProduct';
import { useWeChatCheckout } from './useWeChatCheckout';

const noop = () => {};

/** The order form of a standard shop product: one price in yuan, one stock count. */
export function StandardOrderForm({ productId }: { productId: number }) {
  const { locale } = useLocale();
  const t = useTexts('buy');
  const session = useCustomerSession();
  const { item } = useStandardProduct(productId);
  const { dialog, close, checkout } = useWeChatCheckout();
  const [email, setEmail] = useState('');
  const [quantityText, setQuantityText] = useState('1');
  const [payment, setPayment] = useState(WECHAT_PAY);

  const title = item ? pickTitle(locale, item.title, item.title_en) : null;
  useProductPageTitle(title);

  if (!item) {
    return (
      <>
        <FormCardSkeleton />
        <StickyPurchaseBar
          total="—"
          submitLabel={t('submit')}
          disabled
          busy={false}
          onSubmit={noop}
        />
      </>
    );
  }

  const total = yuanTotal(item.price, quantityText);
  const submit = () => {
    const problem = checkStandardOrder({
      signedIn: session.isLoggedIn,
      email,
      payment,
      quantityText,
      stock: item.num,
    });
    if (problem?.tone === 'neutral') {
      toast.message(t(problem.key), { icon: '🛠️' });
      return;
    }
    if (problem) {
      toast.error(t(problem.key));
      return;
    }
    void checkout(
      {
        product_id: productId,
        num: Number(quantityText),
        email: session.isLoggedIn ? session.email : email,
        payment: WECHAT_PAY,
        locale,
      },
      total,
    );
  };
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    submit();
  };

  return (
    <div className="flex flex-col gap-4">
      <ProductHeader item={item} />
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
        <QuantityField value={quantityText} stock={item.num} onChange={setQuantityText} />
        <PaymentMethodSelect value={payment} onChange={setPayment} />
        <DriftButton
          type="submit"
          disabled={dialog.open}
          aria-busy={dialog.open}
          className="flex min-h-12 w-full items-center justify-center gap-2 rounded-xl bg-emerald-700 px-5 text-base font-semibold text-white hover:bg-emerald-800 focus-visible:ring-2 focus-visible:ring-accent focus-visible:ring-offset-2 focus-visible:outline-none disabled:opacity-60 dark:bg-emerald-500 dark:text-emerald-950 dark:hover:bg-emerald-400 dark:focus-visible:ring-offset-surface"
        >
          {dialog.open && <Spinner />}
          {t('submit')}
        </DriftButton>
        <p className="text-center text-xs text-muted">{t('autoDelivery')}</p>
      </form>
      <StickyPurchaseBar
        context={title}
        total={formatYuan(total)}
        submitLabel={t('submit')}
        disabled={item.num === 0}
        busy={dialog.open}
        onSubmit={submit}
      />
      <PaymentDialog
        open={dialog.open}
        onClose={close}
        price={dialog.price}
        qrCodeUrl={dialog.qrCodeUrl}
        payUrl={dialog.payUrl}
        orderId={dialog.orderId}
        payment={WECHAT_PAY}
      />
    </div>
  );
}
