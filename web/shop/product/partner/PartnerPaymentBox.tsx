import { useId } from 'react';
import { useTexts } from '../../../core/i18n/LocaleProvider';
import { ALIPAY, WECHAT_PAY } from '../orderRules';
import { PAYMENT_SYSTEMS, type PaymentGroup } from './partnerRules';

interface PartnerPaymentBoxProps {
  group: PaymentGroup;
  fiatMethod: string;
  paymentSystem: string;
  onGroup: (group: PaymentGroup) => void;
  onFiatMethod: (method: string) => void;
  onPaymentSystem: (code: string) => void;
}

const groupButtonClass =
  'min-h-10 flex-1 rounded-xl border px-3 text-sm font-medium transition-colors ' +
  'focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none ' +
  'aria-pressed:border-emerald-600 aria-pressed:bg-emerald-50 aria-pressed:text-emerald-900 ' +
  'dark:aria-pressed:border-emerald-400 dark:aria-pressed:bg-emerald-950/60 dark:aria-pressed:text-emerald-100 ' +
  'border-border bg-surface hover:bg-black/5 dark:hover:bg-white/10';

const selectClass =
  'w-full rounded-xl border border-border bg-surface px-3 py-2.5 text-sm outline-none focus-visible:ring-2 focus-visible:ring-accent';

/** Fiat (listed ahead of its arrival) or one of the partner's crypto payment systems. */
export function PartnerPaymentBox(props: PartnerPaymentBoxProps) {
  const t = useTexts('buy');
  const headingId = useId();
  const selectId = useId();
  const fiat = props.group === 'fiat';
  return (
    <div role="group" aria-labelledby={headingId} className="flex flex-col gap-2">
      <span id={headingId} className="text-sm font-medium">
        {t('payment')}
      </span>
      <div className="flex gap-2">
        <button
          type="button"
          aria-pressed={fiat}
          onClick={() => {
            props.onGroup('fiat');
            props.onFiatMethod(WECHAT_PAY);
          }}
          className={groupButtonClass}
        >
          {t('fiatGroup')}
        </button>
        <button
          type="button"
          aria-pressed={!fiat}
          onClick={() => props.onGroup('crypto')}
          className={groupButtonClass}
        >
          {t('cryptoGroup')}
        </button>
      </div>
      <label htmlFor={selectId} className="sr-only">
        {fiat ? t('selectFiatMethod') : t('selectCryptoCurrency')}
      </label>
      {fiat ? (
        <select
          id={selectId}
          value={props.fiatMethod}
          onChange={(event) => props.onFiatMethod(event.target.value)}
          className={selectClass}
        >
          <option value={WECHAT_PAY}>{`${t('wechatPay')} · ${t('comingSoon')}`}</option>
          <option value={ALIPAY}>{`${t('alipay')} · ${t('comingSoon')}`}</option>
        </select>
      ) : (
        <select
          id={selectId}
          value={props.paymentSystem}
          onChange={(event) => {
            props.onPaymentSystem(event.target.value);
            props.onGroup('crypto');
          }}
          className={selectClass}
        >
          {PAYMENT_SYSTEMS.map((system) => (
            <option key={system.code} value={system.code}>
              {`${system.glyph} ${system.label}`}
            </option>
          ))}
        </select>
      )}
    </div>
  );
}
