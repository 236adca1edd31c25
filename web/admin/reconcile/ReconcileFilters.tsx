import type { ReconcileChannel, ReconcileFulfillStatus } from '../../core/rpc/contract/reconcile';
import { useAdminTexts } from '../i18n/AdminMessages';
import { inputClass } from '../ui/styles';

export const CHANNELS: readonly ReconcileChannel[] = [
  'balance',
  'weixin',
  'onchain',
  'nowpayments',
];
export const STATUSES: readonly ReconcileFulfillStatus[] = [
  'processing',
  'delivered',
  'failed',
  'refunded',
];

export interface ReconcileFilter {
  channel?: ReconcileChannel;
  fulfillStatus?: ReconcileFulfillStatus;
  from?: string;
  to?: string;
}

const pillClass =
  'h-8 rounded-full border px-3 text-xs transition-colors focus-visible:outline-2 ' +
  'focus-visible:outline-offset-2 focus-visible:outline-[var(--accent)]';
const pillOn =
  'border-slate-900 bg-slate-900 text-white dark:border-slate-100 dark:bg-slate-100 dark:text-slate-900';
const pillOff =
  'border-[var(--border)] bg-[var(--surface)] text-[var(--foreground)] hover:bg-black/5 dark:hover:bg-white/10';

function Pills<T extends string>({
  label,
  allLabel,
  values,
  labelOf,
  value,
  onChange,
}: {
  label: string;
  allLabel: string;
  values: readonly T[];
  labelOf: (value: T) => string;
  value: T | undefined;
  onChange: (next: T | undefined) => void;
}) {
  const pill = (key: T | undefined, text: string) => (
    <button
      key={key ?? 'all'}
      type="button"
      aria-pressed={value === key}
      onClick={() => onChange(key)}
      className={`${pillClass} ${value === key ? pillOn : pillOff}`}
    >
      {text}
    </button>
  );
  return (
    <div role="group" aria-label={label} className="flex flex-wrap items-center gap-2">
      <span className="w-24 shrink-0 text-xs text-[var(--muted)]">{label}</span>
      {pill(undefined, allLabel)}
      {values.map((key) => pill(key, labelOf(key)))}
    </div>
  );
}

/** A typed date outside the other end's limit is pulled back to it; ISO days compare as text. */
export function withinLimit(day: string, { min, max }: { min?: string; max?: string }) {
  if (!day) return undefined;
  if (min && day < min) return min;
  if (max && day > max) return max;
  return day;
}

export function ReconcileFilters({
  filter,
  onChange,
}: {
  filter: ReconcileFilter;
  onChange: (next: ReconcileFilter) => void;
}) {
  const t = useAdminTexts();
  const date = (name: 'from' | 'to', limit: { min?: string; max?: string }) => (
    <label className="flex items-center gap-2 text-xs text-[var(--muted)]">
      {t(name === 'from' ? 'reconcileFrom' : 'reconcileTo')}
      <input
        type="date"
        value={filter[name] ?? ''}
        {...limit}
        onChange={(event) =>
          onChange({ ...filter, [name]: withinLimit(event.target.value, limit) })
        }
        className={`${inputClass} h-8 w-auto`}
      />
    </label>
  );
  return (
    <div className="space-y-2">
      <Pills
        label={t('reconcileFilterChannel')}
        allLabel={t('reconcileChannelAll')}
        values={CHANNELS}
        labelOf={(key) => t(`reconcileChannel_${key}`)}
        value={filter.channel}
        onChange={(channel) => onChange({ ...filter, channel })}
      />
      <Pills
        label={t('reconcileFilterStatus')}
        allLabel={t('reconcileStatusAll')}
        values={STATUSES}
        labelOf={(key) => t(`reconcileStatus_${key}`)}
        value={filter.fulfillStatus}
        onChange={(fulfillStatus) => onChange({ ...filter, fulfillStatus })}
      />
      <div className="flex flex-wrap items-center gap-3">
        {date('from', { max: filter.to })}
        {date('to', { min: filter.from })}
      </div>
    </div>
  );
}
