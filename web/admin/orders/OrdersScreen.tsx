import { useCallback, useState, type KeyboardEvent } from 'react';
import type { AdminOrderRow } from '../../core/rpc/contract/orders';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { inputClass, primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { ReissueDialog, ResendDialog } from './ActionDialogs';
import { CategoryPicker } from './CategoryPicker';
import { OrderTable } from './OrderTable';
import { EMPTY_FILTER, useOrderList, type OrderFilter } from './useOrderList';

type Opened = { kind: 'reissue' | 'resend'; order: AdminOrderRow } | null;

/** The after-sales order list: filters, the newest orders first, reissue and resend. */
export default function OrdersScreen() {
  const t = useAdminTexts();
  const [draft, setDraft] = useState<OrderFilter>(EMPTY_FILTER);
  const [applied, setApplied] = useState<OrderFilter>(EMPTY_FILTER);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [opened, setOpened] = useState<Opened>(null);
  const loadFail = useCallback(() => toast.error(t('aftersalesLoadFail')), [t]);
  const { rows, hasMore, loading, firstLoad, loadMore, refreshOrder } = useOrderList(
    applied,
    loadFail,
  );

  const apply = () => setApplied({ ...draft });
  const reset = () => {
    setDraft(EMPTY_FILTER);
    setApplied({ ...EMPTY_FILTER });
  };
  const onEnter = (event: KeyboardEvent) => {
    if (event.key === 'Enter') apply();
  };
  const toggle = (orderId: string) =>
    setExpanded((shown) => {
      const next = new Set(shown);
      if (!next.delete(orderId)) next.add(orderId);
      return next;
    });
  const afterReissue = (orderId: string) =>
    void refreshOrder(orderId).then((found) => {
      if (found) setExpanded((shown) => new Set(shown).add(orderId));
    });

  const field = (name: 'email' | 'orderId', label: string, placeholder: string) => (
    <label className="flex min-w-48 flex-1 flex-col gap-1 text-xs text-[var(--muted)]">
      {label}
      <input
        value={draft[name]}
        placeholder={placeholder}
        onChange={(event) => setDraft({ ...draft, [name]: event.target.value })}
        onKeyDown={onEnter}
        className={inputClass}
      />
    </label>
  );

  return (
    <section className="space-y-4" data-screen="admin-orders">
      <header>
        <h1 className="text-xl font-semibold">{t('aftersalesTitle')}</h1>
        <p className="mt-1 text-sm text-[var(--muted)]">{t('aftersalesDesc')}</p>
      </header>
      <div className="flex flex-wrap items-end gap-3">
        {field('email', t('aftersalesFilterEmail'), t('aftersalesFilterEmailPh'))}
        {field('orderId', t('aftersalesFilterOrderId'), t('aftersalesFilterOrderIdPh'))}
        <CategoryPicker
          label={t('aftersalesFilterCategory')}
          value={draft}
          onChange={(choice) => setDraft({ ...draft, ...choice })}
        />
        <button type="button" className={primaryButtonClass} onClick={apply}>
          {t('aftersalesSearch')}
        </button>
        <button type="button" className={secondaryButtonClass} onClick={reset}>
          {t('aftersalesReset')}
        </button>
      </div>
      <OrderTable
        rows={rows}
        expanded={expanded}
        onToggle={toggle}
        onReissue={(order) => setOpened({ kind: 'reissue', order })}
        onResend={(order) => setOpened({ kind: 'resend', order })}
        placeholders={firstLoad}
      />
      {hasMore && !loading && (
        <div className="flex justify-center">
          <button type="button" className={secondaryButtonClass} onClick={loadMore}>
            {t('aftersalesLoadMore')}
          </button>
        </div>
      )}
      {opened?.kind === 'reissue' && (
        <ReissueDialog
          key={opened.order.orderId}
          order={opened.order}
          onClose={() => setOpened(null)}
          onDone={() => afterReissue(opened.order.orderId)}
        />
      )}
      {opened?.kind === 'resend' && (
        <ResendDialog
          key={opened.order.orderId}
          order={opened.order}
          onClose={() => setOpened(null)}
        />
      )}
    </section>
  );
}
