import { useId } from 'react';
import { useTexts } from '../../../core/i18n/LocaleProvider';
import { filterAmountText, QUICK_AMOUNTS } from './rechargeRules';

const chipClass =
  'rounded-full border px-3.5 py-1.5 text-sm font-medium tabular-nums transition-colors ' +
  'focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent';
const chipOn =
  'border-slate-900 bg-slate-900 text-white dark:border-amber-400 dark:bg-amber-400 dark:text-slate-950';
const chipOff = 'border-border text-foreground hover:bg-black/5 dark:hover:bg-white/10';

/** The dollar amount: digits and dots only, with one-press chips for the usual amounts. */
export function AmountField({ value, onChange }: { value: string; onChange: (v: string) => void }) {
  const t = useTexts('account');
  const recharge = useTexts('recharge');
  const inputId = useId();
  return (
    <div className="flex flex-col gap-2">
      <label htmlFor={inputId} className="text-sm font-medium">
        {t('amount')}
      </label>
      <div className="flex h-12 items-center gap-1 rounded-lg border border-border bg-background px-3 focus-within:border-accent focus-within:ring-2 focus-within:ring-accent/40">
        <span aria-hidden className="text-lg font-semibold text-muted">
          $
        </span>
        <input
          id={inputId}
          type="text"
          inputMode="decimal"
          autoComplete="off"
          value={value}
          placeholder={t('amountPlaceholder')}
          onChange={(event) => onChange(filterAmountText(event.target.value))}
          className="h-full min-w-0 flex-1 bg-transparent text-lg font-semibold tabular-nums outline-none placeholder:text-base placeholder:font-normal placeholder:text-muted"
        />
      </div>
      <div role="group" aria-label={recharge('quickAmounts')} className="flex flex-wrap gap-2">
        {QUICK_AMOUNTS.map((amount) => {
          const on = value === String(amount);
          return (
            <button
              key={amount}
              type="button"
              aria-pressed={on}
              onClick={() => onChange(String(amount))}
              className={`${chipClass} ${on ? chipOn : chipOff}`}
            >
              {`$${amount}`}
            </button>
          );
        })}
      </div>
    </div>
  );
}
