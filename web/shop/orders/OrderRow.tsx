import { Copy } from 'lucide-react';
import { useId, useState } from 'react';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import { pickTitle } from '../common/localize';
import { copyWithToast } from '../payment/copyText';
import { useCopyCredentials } from './copyCredentials';
import { OrderStateBadge } from './OrderStateBadge';
import {
  formatOrderTime,
  formatOrderTotal,
  hasCredentials,
  orderDisplayState,
  type OrderView,
} from './orderState';

const smallButton =
  'inline-flex items-center gap-1.5 rounded-lg border border-border px-2.5 py-1 text-xs font-medium hover:bg-border/50 focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none';

/** One order of the customer's history, compact; the credentials fold out on demand. */
export function OrderRow({ order }: { order: OrderView }) {
  const t = useTexts('order');
  const more = useTexts('orders');
  const { locale } = useLocale();
  const copyCredentials = useCopyCredentials();
  const [open, setOpen] = useState(false);
  const boxId = useId();
  // Rows show the order as listed; only the full order card follows delivery live.
  const state = orderDisplayState(order);
  const present = hasCredentials(order.kami);

  return (
    <li
      data-order-row={order.order_id}
      className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4 shadow-sm"
    >
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="truncate font-medium">
            {pickTitle(locale, order.product.title, order.product.title_en)}
          </p>
          <button
            type="button"
            aria-label={more('copyOrderNoAria', { orderId: order.order_id })}
            onClick={() => void copyWithToast(order.order_id, t('copySuccess'), more('copyFailed'))}
            className="rounded font-mono text-xs break-all text-muted hover:text-foreground focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
          >
            {order.order_id}
          </button>
        </div>
        <OrderStateBadge state={state} />
      </div>
      <p className="text-xs text-muted">
        {`×${order.num} · ${formatOrderTime(order.created_at, locale)} · ${formatOrderTotal(order)}`}
      </p>
      {state === 'expired' && <p className="text-xs text-muted">{t('expiredHint')}</p>}
      {present && (
        <div className="flex flex-col gap-2">
          <div className="flex flex-wrap gap-2">
            <button
              type="button"
              className={smallButton}
              onClick={() => copyCredentials(order.kami)}
            >
              <Copy aria-hidden size={12} />
              {t('copyKami')}
            </button>
            <button
              type="button"
              aria-expanded={open}
              aria-controls={boxId}
              className={smallButton}
              onClick={() => setOpen((shown) => !shown)}
            >
              {t('kami')}
              <span
                aria-hidden
                className={`inline-block transition-transform ${open ? 'rotate-180' : ''}`}
              >
                ⌄
              </span>
            </button>
          </div>
          <textarea
            id={boxId}
            hidden={!open}
            readOnly
            aria-label={more('kamiAria')}
            value={order.kami}
            rows={4}
            className="w-full resize-y rounded-lg border border-border bg-background p-2 font-mono text-xs leading-relaxed focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
          />
        </div>
      )}
    </li>
  );
}
