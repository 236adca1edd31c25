import { Copy, Loader2 } from 'lucide-react';
import { useId, type ReactNode } from 'react';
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
import { useDeliveryPoll } from './useDeliveryPoll';

const copyButtonClass =
  'inline-flex items-center gap-1.5 rounded-lg border border-border px-2.5 py-1 text-xs font-medium hover:bg-border/50 focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none';

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-start justify-between gap-4 border-b border-border/70 py-2 last:border-b-0">
      <dt className="shrink-0 text-muted">{label}</dt>
      <dd className="min-w-0 text-right break-words">{children}</dd>
    </div>
  );
}

function StatePanel({ icon, title, hint }: { icon: ReactNode; title: string; hint: string }) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-2 rounded-xl bg-background/70 p-5 text-center">
      <div aria-hidden className="text-3xl">
        {icon}
      </div>
      <p className="font-semibold">{title}</p>
      <p className="text-sm leading-relaxed text-muted">{hint}</p>
    </div>
  );
}

function CredentialsPanel({ kami }: { kami: string }) {
  const t = useTexts('order');
  const copyCredentials = useCopyCredentials();
  const boxId = useId();
  const present = hasCredentials(kami);
  return (
    <div className="flex h-full flex-col gap-2">
      <div className="flex items-center justify-between gap-2">
        <label htmlFor={boxId} className="font-semibold">
          {t('kami')}
        </label>
        <button type="button" className={copyButtonClass} onClick={() => copyCredentials(kami)}>
          <Copy aria-hidden size={12} />
          {t('copyKami')}
        </button>
      </div>
      <textarea
        id={boxId}
        readOnly
        value={present ? kami : ''}
        placeholder={t('copyKamiPlaceholder')}
        rows={8}
        className="min-h-40 w-full flex-1 resize-y rounded-xl border border-border bg-background p-3 font-mono text-xs leading-relaxed focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
      />
    </div>
  );
}

/** One order: its details, its state, and the credentials once delivered. */
export function OrderCard({ order }: { order: OrderView }) {
  const t = useTexts('order');
  const more = useTexts('orders');
  const { locale } = useLocale();
  const delivery = useDeliveryPoll(order.order_id, order);
  const state = orderDisplayState(delivery);

  let panel: ReactNode;
  if (state === 'processing') {
    panel = (
      <StatePanel
        icon={<Loader2 size={32} className="animate-spin text-sky-500" />}
        title={t('processingTitle')}
        hint={t('processingHint')}
      />
    );
  } else if (state === 'failed') {
    panel = <StatePanel icon="⚠️" title={t('failedBadge')} hint={t('failedHint')} />;
  } else if (state === 'refunded') {
    panel = <StatePanel icon="↩️" title={t('refundedBadge')} hint={t('refundedHint')} />;
  } else if (state === 'expired') {
    panel = <StatePanel icon="⌛" title={t('expiredBadge')} hint={t('expiredHint')} />;
  } else {
    panel = <CredentialsPanel kami={delivery.kami} />;
  }

  return (
    <article
      data-order-card={order.order_id}
      className="rounded-2xl border border-border bg-surface p-5 shadow-sm"
    >
      <header className="mb-4 flex flex-wrap items-center justify-between gap-3">
        <p className="min-w-0">
          <span className="text-sm text-muted">{t('orderNo')} </span>
          <span className="font-mono text-sm font-semibold break-all">{order.order_id}</span>
        </p>
        <button
          type="button"
          className={copyButtonClass}
          onClick={() => void copyWithToast(order.order_id, t('copySuccess'), more('copyFailed'))}
        >
          <Copy aria-hidden size={12} />
          {t('copyOrderNo')}
        </button>
      </header>
      <div className="grid gap-5 md:grid-cols-2">
        <dl className="text-sm">
          <Row label={t('orderName')}>
            {t('orderNameValue', {
              title: pickTitle(locale, order.product.title, order.product.title_en),
            })}
          </Row>
          <Row label={t('orderQty')}>{order.num}</Row>
          <Row label={t('orderTime')}>{formatOrderTime(order.created_at, locale)}</Row>
          <Row label="邮箱">{order.email}</Row>
          <Row label={t('orderType')}>{order.product.pay_type}</Row>
          <Row label={t('orderTotal')}>{formatOrderTotal(order)}</Row>
          <Row label={t('orderPayment')}>{order.payment}</Row>
          <Row label={t('orderStatus')}>
            <OrderStateBadge state={state} />
          </Row>
        </dl>
        <div>{panel}</div>
      </div>
    </article>
  );
}
