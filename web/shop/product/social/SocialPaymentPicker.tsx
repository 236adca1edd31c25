import { Bitcoin, Landmark, Wallet, type LucideIcon } from 'lucide-react';
import { useId } from 'react';
import { useTexts } from '../../../core/i18n/LocaleProvider';
import { LocaleLink, PATHS } from '../../../core/nav';
import type { PayOption } from '../../../core/rpc/contract/nowpayments';
import { CryptoCurrencySelect } from '../../payment/CryptoCurrencySelect';
import { isPayOptionDisabled } from '../../payment/payOptions';
import { ALIPAY, WECHAT_PAY } from '../orderRules';
import { choiceOff, choiceOn, fieldClass } from './choiceStyles';
import { BALANCE, CRYPTO, paymentGroup, type PaymentGroup } from './socialRules';

interface SocialPaymentPickerProps {
  method: string;
  onMethod: (method: string) => void;
  currency: string;
  onCurrency: (currency: string) => void;
  /** Undefined until the currency list has loaded. */
  options: PayOption[] | undefined;
  totalUsd: number;
  signedIn: boolean;
  /** US dollars. */
  balance: number;
  onSignIn: () => void;
  onRefreshBalance: () => void;
}

const GROUPS: ReadonlyArray<[PaymentGroup, string, LucideIcon, string]> = [
  ['balance', 'balanceGroup', Wallet, BALANCE],
  ['fiat', 'fiatGroup', Landmark, WECHAT_PAY],
  ['crypto', 'cryptoGroup', Bitcoin, CRYPTO],
];

const wideButton =
  'flex min-h-11 w-full items-center justify-center gap-2 rounded-xl border border-border px-3 ' +
  'py-2.5 text-sm font-medium hover:bg-black/5 focus-visible:outline-2 ' +
  'focus-visible:outline-offset-2 focus-visible:outline-accent dark:hover:bg-white/10';

/** Balance, fiat or crypto, then the chosen group's own control. */
export function SocialPaymentPicker(props: SocialPaymentPickerProps) {
  const { method, onMethod, currency, onCurrency, options, totalUsd } = props;
  const t = useTexts('buy');
  const labelId = useId();
  const fiatId = useId();
  const group = paymentGroup(method);
  const allTooSmall =
    options !== undefined &&
    options.length > 0 &&
    options.every((option) => isPayOptionDisabled(option, totalUsd));
  const short = Math.round((totalUsd - props.balance) * 100) / 100;

  return (
    <div className="flex flex-col gap-2">
      <span id={labelId} className="text-sm font-medium">
        {t('payment')}
      </span>
      <div role="group" aria-labelledby={labelId} className="grid grid-cols-3 gap-2">
        {GROUPS.map(([key, label, Icon, first]) => (
          <button
            key={key}
            type="button"
            aria-pressed={group === key}
            onClick={() => group !== key && onMethod(first)}
            className={`flex min-h-11 items-center justify-center gap-1.5 rounded-xl border-2 px-2 text-sm font-medium transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent ${group === key ? choiceOn : choiceOff}`}
          >
            <Icon aria-hidden="true" className="size-4 shrink-0" />
            {t(label)}
          </button>
        ))}
      </div>

      {group === 'fiat' && (
        <select
          id={fiatId}
          aria-label={t('selectFiatMethod')}
          value={method}
          onChange={(event) => onMethod(event.target.value)}
          className={fieldClass}
        >
          <option value={WECHAT_PAY}>{t('wechatPay')}</option>
          <option value={ALIPAY}>{t('alipayDesc')}</option>
        </select>
      )}

      {group === 'crypto' && (
        <>
          <CryptoCurrencySelect
            label={t('selectCryptoCurrency')}
            options={options ?? []}
            value={currency}
            onChange={onCurrency}
            totalUsd={totalUsd}
            emptyText={t('cryptoOptionsLoading')}
          />
          {allTooSmall && (
            <p role="status" className="text-sm text-red-700 dark:text-red-400">
              {t('cryptoBelowMinimum', { total: totalUsd.toFixed(2) })}
            </p>
          )}
        </>
      )}

      {group === 'balance' &&
        (props.signedIn ? (
          <>
            <button type="button" onClick={props.onRefreshBalance} className={wideButton}>
              <Wallet aria-hidden="true" className="size-4" />
              {t('balanceAvailable')}
              <span className="tabular-nums">{` · $${props.balance.toFixed(2)}`}</span>
            </button>
            {props.balance < totalUsd && (
              <p role="status" className="text-sm text-red-700 dark:text-red-400">
                {t('balanceShort', { short: short.toFixed(2) })}
                <LocaleLink
                  href={PATHS.recharge}
                  className="font-semibold text-emerald-700 underline underline-offset-2 focus-visible:outline-2 focus-visible:outline-accent dark:text-emerald-400"
                >
                  {t('goRecharge')}
                </LocaleLink>
              </p>
            )}
          </>
        ) : (
          <button type="button" onClick={props.onSignIn} className={wideButton}>
            <Wallet aria-hidden="true" className="size-4" />
            {t('balanceLoginHint')}
          </button>
        ))}
    </div>
  );
}
