import { useId } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { ALIPAY, WECHAT_PAY } from './orderRules';

interface PaymentMethodSelectProps {
  value: string;
  onChange: (method: string) => void;
}

/** WeChat Pay, plus Alipay listed ahead of its arrival so buyers know it is coming. */
export function PaymentMethodSelect({ value, onChange }: PaymentMethodSelectProps) {
  const t = useTexts('buy');
  const selectId = useId();
  return (
    <div>
      <label htmlFor={selectId} className="mb-1 block text-sm font-medium">
        {t('payment')}
      </label>
      <select
        id={selectId}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className="w-full rounded-xl border border-border bg-surface px-3 py-2.5 text-sm outline-none focus-visible:ring-2 focus-visible:ring-accent"
      >
        <option value={WECHAT_PAY}>{t('wechatPay')}</option>
        <option value={ALIPAY}>{t('alipayDesc')}</option>
      </select>
    </div>
  );
}
