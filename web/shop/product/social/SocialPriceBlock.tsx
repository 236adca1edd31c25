import { useId } from 'react';
import { useTexts } from '../../../core/i18n/LocaleProvider';
import { AnimatedNumber } from '../../common/AnimatedNumber';
import { fieldClass } from './choiceStyles';
import { isSocialQuantityText } from './socialRules';

interface SocialPriceBlockProps {
  unit: number;
  former?: number | null;
  total: number;
  quantity: number;
  /** Bundled types show "/unit" and the total for the quantity. */
  bundled: boolean;
  format: (dollars: number) => string;
}

/** The unit price in large type, rolling when it changes, with the total for bundled types. */
export function SocialPriceBlock(props: SocialPriceBlockProps) {
  const { unit, former, total, quantity, bundled, format } = props;
  const t = useTexts('buy');
  return (
    <div className="flex flex-wrap items-end justify-between gap-3" data-testid="price-block">
      <p className="flex items-baseline gap-2">
        <AnimatedNumber
          value={unit}
          format={format}
          className="text-3xl font-bold text-amber-700 tabular-nums dark:text-amber-400"
        />
        {bundled && <span className="text-sm text-muted">{t('perUnit')}</span>}
        {former != null && former > 0 && (
          <s className="text-sm text-muted tabular-nums">{format(former)}</s>
        )}
      </p>
      {bundled && (
        <p className="text-right text-sm">
          <span className="text-muted">{t('totalQty', { qty: quantity })}</span>{' '}
          <span className="text-muted">{t('totalLabel')}</span>{' '}
          <span className="font-semibold tabular-nums" data-testid="price-total">
            {format(total)}
          </span>
        </p>
      )}
    </div>
  );
}

interface SocialQuantityFieldProps {
  value: string;
  onChange: (text: string) => void;
  min: number;
  step: number;
  /** The chosen variant's stock: the field's upper bound. */
  max: number;
}

/** How many units, kept as typed; bundled types name their minimum and step. */
export function SocialQuantityField({ value, onChange, min, step, max }: SocialQuantityFieldProps) {
  const t = useTexts('buy');
  const inputId = useId();
  const errorId = useId();
  const bundled = min > 1 || step > 1;
  const invalid = value !== '' && !isSocialQuantityText(value, min, step);
  return (
    <div>
      <label htmlFor={inputId} className="mb-1 block text-sm font-medium">
        {t('quantity')}
        {bundled && (
          <span className="ml-2 text-xs font-normal text-muted">
            {t('minOrderHint', { min, step })}
          </span>
        )}
      </label>
      <input
        id={inputId}
        type="number"
        inputMode="numeric"
        min={min}
        max={Math.max(min, max)}
        step={step}
        value={value}
        aria-invalid={invalid}
        aria-describedby={invalid ? errorId : undefined}
        onChange={(event) => onChange(event.target.value)}
        className={`${fieldClass} tabular-nums aria-[invalid=true]:border-red-500`}
      />
      {invalid && (
        <p id={errorId} className="mt-1 text-xs text-red-600 dark:text-red-400">
          {bundled ? t('errorMinOrder', { min, step }) : t('errorInvalidQuantity')}
        </p>
      )}
    </div>
  );
}
