import { useState, type FormEvent } from 'react';
import { useProductPageTitle } from '../../../core/chrome/pageTitleStore';
import { useLocale, useTexts } from '../../../core/i18n/LocaleProvider';
import { usePlatform } from '../../../core/platform';
import type { ExternalId } from '../../../core/rpc/contract/common';
import type { OrderRequest } from '../../../core/rpc/contract/orders';
import type { ProductDetail } from '../../../core/rpc/contract/unifiedProducts';
import { rpc } from '../../../core/rpc/hooks';
import { useCustomerSession } from '../../../core/session';
import { toast } from '../../../core/toast';
import { SignInDialog } from '../../account/SignInDialog';
import { dollarsToYuan } from '../../common/money';
import { pickLocalized } from '../../common/localize';
import { PaymentDialog } from '../../payment/PaymentDialog';
import { isPayOptionDisabled } from '../../payment/payOptions';
import { DriftButton } from '../DriftButton';
import { OrderEmailField } from '../OrderEmailField';
import { ALIPAY, WECHAT_PAY } from '../orderRules';
import { Spinner } from '../Spinner';
import { StickyPurchaseBar } from '../StickyPurchaseBar';
import { useWeChatCheckout } from '../useWeChatCheckout';
import { preparePartnerVariant, type BalanceOrder } from './balancePurchase';
import { SocialDescription } from './SocialDescription';
import { SocialHeader, socialTitle } from './SocialHeader';
import { SocialPaymentPicker } from './SocialPaymentPicker';
import { SocialPriceBlock, SocialQuantityField } from './SocialPriceBlock';
import {
  BALANCE,
  checkBalancePurchase,
  checkOrderCreation,
  chosenVariant,
  CRYPTO,
  DEFAULT_CRYPTO_CURRENCY,
  dollarTotal,
  formatDisplayPrice,
  hasQuantityRule,
  isSupplierUnavailable,
  orderableMax,
  quantityForTotals,
  submitLabelKey,
  typeMinimum,
  typeStep,
  unitPrice,
  variantStock,
  type SocialProblem,
} from './socialRules';
import { TypeList, typeLabel, VariantList } from './TypeVariantPicker';
import { useBalancePurchase } from './useBalancePurchase';

// The list of currencies changes rarely; the form need not ask again within this time.
const PAY_OPTIONS_FRESH_MS = 10 * 60_000;

interface SocialOrderFormProps {
  productId: number;
  detail: ProductDetail;
}

/** The order form of a social product: types, variants, bundles, and three ways to pay. */
export function SocialOrderForm({ productId, detail }: SocialOrderFormProps) {
  const { locale } = useLocale();
  const t = useTexts('buy');
  const common = useTexts('common');
  const { isMobileApp } = usePlatform();
  const session = useCustomerSession();
  const types = detail.subcategories ?? [];
  const [typeIndex, setTypeIndex] = useState(0);
  const [variantKey, setVariantKey] = useState<ExternalId | null>(
    types[0]?.variants?.[0]?.externalId ?? null,
  );
  const [page, setPage] = useState(0);
  const [quantityText, setQuantityText] = useState(String(typeMinimum(types[0])));
  const [method, setMethod] = useState(BALANCE);
  const [currency, setCurrency] = useState(DEFAULT_CRYPTO_CURRENCY);
  const [email, setEmail] = useState('');
  const [creating, setCreating] = useState(false);
  const { dialog, close, checkout } = useWeChatCheckout();
  const balance = useBalancePurchase();
  const options = rpc.nowpayments.payOptions.useQuery(undefined, {
    staleTime: PAY_OPTIONS_FRESH_MS,
  });

  const title = socialTitle(locale, detail);
  useProductPageTitle(title);

  if (types.length === 0) {
    return (
      <div className="mx-auto w-full max-w-xl rounded-2xl border border-border bg-surface p-6 text-center text-sm text-muted">
        {t('noTypes')}
      </div>
    );
  }

  const type = types[Math.min(typeIndex, types.length - 1)];
  const variant = chosenVariant(type, variantKey);
  const min = typeMinimum(type);
  const step = typeStep(type);
  const bundled = hasQuantityRule(type);
  const quantity = quantityForTotals(quantityText, min);
  const unit = unitPrice(type, variant);
  const totalUsd = dollarTotal(unit, quantity);
  const format = (dollars: number) => formatDisplayPrice(dollars, method, detail.rate);
  const supplierShort = isSupplierUnavailable(variant);
  const currencyOption = options.data?.find((option) => option.value === currency);
  const busy = creating || balance.busy;
  const disabled =
    orderableMax(variant) <= 0 ||
    (method === CRYPTO && (!currencyOption || isPayOptionDisabled(currencyOption, totalUsd))) ||
    (method === BALANCE && session.isLoggedIn && session.balance < totalUsd);
  const labelKey = submitLabelKey(variant);
  const submitLabel = labelKey === 'common.soldOut' ? common('soldOut') : t(labelKey);

  const description =
    pickLocalized(locale, type.content, type.contentEn, type.contentJa, type.contentKo).trim() ||
    pickLocalized(
      locale,
      detail.descriptionMd,
      detail.descriptionMdEn,
      detail.descriptionMdJa,
      detail.descriptionMdKo,
    );

  const chooseType = (index: number) => {
    setTypeIndex(index);
    setVariantKey(types[index].variants?.[0]?.externalId ?? null);
    setPage(0);
    setQuantityText(String(typeMinimum(types[index])));
  };

  const refuse = (problem: SocialProblem) => toast.error(t(problem.key, problem.values));

  const submit = async () => {
    if (busy || disabled) return;
    if (method === ALIPAY) {
      toast.message(t('paymentComingSoon'), { icon: '🛠️' });
      return;
    }
    const draft = { type, variant, signedIn: session.isLoggedIn, email, quantityText };
    const problem = method === BALANCE ? checkBalancePurchase(draft) : checkOrderCreation(draft);
    if (problem || !variant) {
      refuse(problem ?? { key: 'errorSelectVariant' });
      return;
    }
    const chosen = {
      num: Number(quantityText),
      subcategory: type.subcategory,
      variantExternalId: variant.externalId,
      ...(variant.logicalVariantId != null && { logicalVariantId: variant.logicalVariantId }),
      locale,
    };
    if (method === BALANCE) {
      const order: BalanceOrder = { productId, ...chosen };
      await balance.purchase({ order, variant, email });
      return;
    }
    const crypto = method === CRYPTO;
    const request: OrderRequest = {
      product_id: productId,
      email: session.isLoggedIn ? session.email : email,
      payment: crypto ? CRYPTO : WECHAT_PAY,
      ...chosen,
      ...(crypto && { payCurrency: currency }),
    };
    setCreating(true);
    try {
      await preparePartnerVariant(variant);
      const yuan = dollarsToYuan(totalUsd, detail.rate);
      await checkout(request, yuan, crypto ? `$${totalUsd.toFixed(2)}` : undefined);
    } finally {
      setCreating(false);
    }
  };
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void submit();
  };

  const form = (
    <form
      noValidate
      onSubmit={onSubmit}
      className="flex flex-col gap-5 rounded-2xl border border-border bg-surface p-5"
    >
      <TypeList types={types} chosen={typeIndex} onChoose={chooseType} format={format} />
      <VariantList
        type={type}
        chosen={variant}
        page={page}
        onPage={setPage}
        onChoose={setVariantKey}
        format={format}
      />
      <SocialPriceBlock
        unit={unit}
        former={variant?.originPrice}
        total={totalUsd}
        quantity={quantity}
        bundled={bundled}
        format={format}
      />
      <OrderEmailField
        accountEmail={session.isLoggedIn ? session.email : null}
        value={email}
        onChange={setEmail}
      />
      <SocialQuantityField
        value={quantityText}
        onChange={setQuantityText}
        min={min}
        step={step}
        max={variantStock(variant)}
      />
      <SocialPaymentPicker
        method={method}
        onMethod={setMethod}
        currency={currency}
        onCurrency={setCurrency}
        options={options.data}
        totalUsd={totalUsd}
        signedIn={session.isLoggedIn}
        balance={session.balance}
        onSignIn={balance.openSignIn}
        onRefreshBalance={session.refetch}
      />
      {supplierShort && (
        <p role="status" className="text-sm text-amber-800 dark:text-amber-300">
          {t('supplierUnavailableHint')}
        </p>
      )}
      {!isMobileApp && (
        <DriftButton
          type="submit"
          disabled={disabled || busy}
          aria-busy={busy}
          className="flex min-h-12 w-full items-center justify-center gap-2 rounded-xl bg-emerald-700 px-5 text-base font-semibold text-white hover:bg-emerald-800 focus-visible:ring-2 focus-visible:ring-accent focus-visible:ring-offset-2 focus-visible:outline-none disabled:opacity-60 dark:bg-emerald-500 dark:text-emerald-950 dark:hover:bg-emerald-400 dark:focus-visible:ring-offset-surface"
        >
          {busy && <Spinner />}
          {submitLabel}
        </DriftButton>
      )}
    </form>
  );

  return (
    <div className="grid items-start gap-6 lg:grid-cols-12 lg:grid-rows-[auto_1fr]">
      <div className="lg:col-span-7 lg:row-start-1">
        <SocialHeader detail={detail} title={title} />
      </div>
      <div className="lg:col-span-5 lg:col-start-8 lg:row-span-2 lg:row-start-1">{form}</div>
      <div className="lg:col-span-7 lg:row-start-2">
        <SocialDescription markdown={description} collapsible={isMobileApp} />
      </div>
      <StickyPurchaseBar
        context={`${typeLabel(locale, type)} · ×${quantity}`}
        total={format(totalUsd)}
        submitLabel={submitLabel}
        disabled={disabled}
        busy={busy}
        onSubmit={() => void submit()}
      />
      <PaymentDialog
        open={dialog.open}
        onClose={close}
        price={dialog.price}
        priceText={dialog.priceText}
        qrCodeUrl={dialog.qrCodeUrl}
        payUrl={dialog.payUrl}
        orderId={dialog.orderId}
        payment={dialog.payment}
        cryptoInfo={dialog.cryptoInfo}
      />
      <SignInDialog
        open={balance.signInOpen}
        onOpenChange={balance.setSignInOpen}
        onSuccess={balance.signedIn}
      />
    </div>
  );
}
