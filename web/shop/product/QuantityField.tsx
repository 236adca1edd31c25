import { useId } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { isQuantityText } from './orderRules';

interface QuantityFieldProps {
  value: string;
  stock: number;
  onChange: (text: string) => void;
}

/** How many units: kept as typed, so a half-typed number is not rewritten under the cursor. */
export function QuantityField({ value, stock, onChange }: QuantityFieldProps) {
  const t = useTexts('buy');
  const inputId = useId();
  const errorId = useId();
  const invalid = !isQuantityText(value);
  return (
    <div>
      <label htmlFor={inputId} className="mb-1 block text-sm font-medium">
        {t('quantity')}
      </label>
      <input
        id={inputId}
        type="number"
        inputMode="numeric"
        min={1}
        max={Math.max(1, stock)}
        step={1}
        value={value}
        aria-invalid={invalid}
        aria-describedby={invalid ? errorId : undefined}
        onChange={(event) => onChange(event.target.value)}
        className="w-full rounded-xl border border-border bg-surface px-3 py-2.5 text-sm tabular-nums outline-none focus-visible:ring-2 focus-visible:ring-accent aria-[invalid=true]:border-red-500"
      />
      {invalid && (
        <p id={errorId} className="mt-1 text-xs text-red-600 dark:text-red-400">
          {t('errorInvalidQuantity')}
        </p>
      )}
    </div>
  );
}
