import { Loader2 } from 'lucide-react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { STATE_BADGE_KEY, type OrderDisplayState } from './orderState';

const TONE: Record<OrderDisplayState, string> = {
  completed: 'bg-emerald-100 text-emerald-800 dark:bg-emerald-900/50 dark:text-emerald-200',
  processing: 'bg-sky-100 text-sky-800 dark:bg-sky-900/50 dark:text-sky-200',
  failed: 'bg-red-100 text-red-800 dark:bg-red-900/50 dark:text-red-200',
  refunded: 'bg-slate-200 text-slate-800 dark:bg-slate-700 dark:text-slate-100',
  expired: 'bg-stone-200 text-stone-800 dark:bg-stone-700 dark:text-stone-100',
  pending: 'bg-amber-100 text-amber-800 dark:bg-amber-900/50 dark:text-amber-200',
};

export function OrderStateBadge({ state }: { state: OrderDisplayState }) {
  const t = useTexts('order');
  return (
    <span
      data-order-state={state}
      className={`inline-flex items-center gap-1 rounded-full px-2.5 py-0.5 text-xs font-medium ${TONE[state]}`}
    >
      {state === 'processing' && <Loader2 aria-hidden size={12} className="animate-spin" />}
      {t(STATE_BADGE_KEY[state])}
    </span>
  );
}
