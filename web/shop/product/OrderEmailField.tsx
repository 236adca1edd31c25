import { useId } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { isValidEmail, rememberBuyerEmail } from '../../core/session';

interface OrderEmailFieldProps {
  /** The signed-in customer's address; the order goes there and nothing is typed. */
  accountEmail: string | null;
  value: string;
  onChange: (email: string) => void;
}

/** Where the credentials go: the account's address when signed in, otherwise a typed one. */
export function OrderEmailField({ accountEmail, value, onChange }: OrderEmailFieldProps) {
  const t = useTexts('buy');
  const inputId = useId();
  const errorId = useId();

  if (accountEmail !== null) {
    return (
      <div
        data-testid="account-email"
        className="flex items-start gap-2 rounded-xl border border-emerald-300 bg-emerald-50 px-3 py-2.5 text-sm text-emerald-900 dark:border-emerald-700 dark:bg-emerald-950/60 dark:text-emerald-100"
      >
        <span aria-hidden="true" className="font-bold">
          ✓
        </span>
        <div className="min-w-0">
          <div className="truncate font-medium">{accountEmail}</div>
          <div className="text-xs text-emerald-800 dark:text-emerald-200">
            {t('emailLoggedInHint')}
          </div>
        </div>
      </div>
    );
  }

  const invalid = value !== '' && !isValidEmail(value);
  return (
    <div>
      <label htmlFor={inputId} className="mb-1 block text-sm font-medium">
        {t('email')}
      </label>
      <input
        id={inputId}
        type="email"
        inputMode="email"
        autoComplete="email"
        value={value}
        placeholder={t('emailPlaceholder')}
        aria-invalid={invalid}
        aria-describedby={invalid ? errorId : undefined}
        onChange={(event) => {
          const next = event.target.value;
          onChange(next);
          // Only addresses that could receive an order are kept for the chat and the next visit.
          if (isValidEmail(next)) rememberBuyerEmail(next);
        }}
        className="w-full rounded-xl border border-border bg-surface px-3 py-2.5 text-sm outline-none focus-visible:ring-2 focus-visible:ring-accent aria-[invalid=true]:border-red-500"
      />
      {invalid && (
        <p id={errorId} className="mt-1 text-xs text-red-600 dark:text-red-400">
          {t('errorInvalidEmail')}
        </p>
      )}
    </div>
  );
}
