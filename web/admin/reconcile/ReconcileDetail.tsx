import type { SupplierPurchase } from '../../core/rpc/contract/reconcile';
import { rpc } from '../../core/rpc/hooks';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { formatDollars } from '../i18n/format';
import { shortTime } from '../orders/format';

const ACCS_STATUSES = new Set(['pending', 'paid', 'delivered', 'failed']);
const good = 'text-green-700 dark:text-green-400';
const bad = 'text-red-700 dark:text-red-400';

function Field({ name, value, strong }: { name: string; value: string; strong?: boolean }) {
  return (
    <div>
      <dt className="text-xs text-[var(--muted)]">{name}</dt>
      <dd className={strong ? 'font-semibold' : undefined}>{value}</dd>
    </div>
  );
}

function PurchaseCard({ purchase }: { purchase: SupplierPurchase }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const live = purchase.linkType === 'live';
  const network = purchase.paidNetwork
    ? purchase.paidNetwork === 'balance'
      ? t('reconcileDetailNetBalance')
      : purchase.paidNetwork.toUpperCase()
    : '—';
  const status = ACCS_STATUSES.has(purchase.status)
    ? t(`reconcileAccsStatus_${purchase.status}`)
    : purchase.status;
  const account = purchase.account;
  return (
    <article className="rounded-lg border border-[var(--border)] bg-[var(--surface)] p-3">
      <header className="flex flex-wrap items-center gap-2 font-medium">
        {`${t('reconcileDetailOrderTitle')} ${purchase.accsOrderId ? `#${purchase.accsOrderId}` : '—'}`}
        <span
          title={live ? undefined : t('reconcileDetailLinkSnapshotHint')}
          className="rounded-full border border-[var(--border)] px-2 text-xs"
        >
          {t(live ? 'reconcileDetailLinkLive' : 'reconcileDetailLinkSnapshot')}
        </span>
      </header>
      <div className="mt-2 text-sm">
        <span className="text-xs text-[var(--muted)]">{t('reconcileDetailAccountTitle')}: </span>
        {account ? (
          <>
            {`${account.email} · ${t('reconcileDetailAccountBalance')} ${formatDollars(account.balance)} · `}
            <span className={account.status === 1 ? good : bad}>
              {t(
                account.status === 1
                  ? 'reconcileDetailAccountActive'
                  : 'reconcileDetailAccountExpired',
              )}
            </span>
          </>
        ) : (
          t('reconcileDetailAccountUnknown')
        )}
      </div>
      <dl className="mt-2 grid grid-cols-2 gap-2 text-sm sm:grid-cols-4">
        <Field
          name={t('reconcileDetailPartner')}
          value={purchase.partnerId ? `#${purchase.partnerId}` : '—'}
        />
        <Field name={t('reconcileDetailQty')} value={String(purchase.quantity)} />
        <Field name={t('reconcileDetailUnitPrice')} value={formatDollars(purchase.unitPrice)} />
        <Field name={t('reconcileDetailTotal')} value={formatDollars(purchase.totalPrice)} strong />
        <Field name={t('reconcileDetailNetwork')} value={network} />
        <Field name={t('reconcileDetailStatus')} value={status} />
        <Field
          name={t('reconcileDetailDeliveredAt')}
          value={purchase.deliveredAt ? shortTime(purchase.deliveredAt, language) : '—'}
        />
        {purchase.cryptoAmount != null && purchase.cryptoCurrency && (
          <Field
            name={t('reconcileDetailCrypto')}
            value={`${purchase.cryptoAmount} ${purchase.cryptoCurrency.toUpperCase()}`}
          />
        )}
      </dl>
    </article>
  );
}

/** The supplier purchases behind one direct order, asked for by its internal id. */
export function ReconcileDetail({ id }: { id: number }) {
  const t = useAdminTexts();
  const { data, isPending, isError } = rpc.reconcile.detail.useQuery({ orderId: id });
  if (isPending) {
    return (
      <div aria-busy="true" className="space-y-2">
        <div className="h-4 w-2/3 animate-pulse rounded bg-black/10 dark:bg-white/10" />
        <div className="h-4 w-1/2 animate-pulse rounded bg-black/10 dark:bg-white/10" />
      </div>
    );
  }
  if (isError || !data) return <p className="text-sm">{t('reconcileDetailError')}</p>;
  if (data.supplierOrders.length === 0) {
    const snapshot = data.snapshot;
    return (
      <p className="text-sm text-[var(--muted)]">
        {t('reconcileDetailEmpty')}
        {snapshot?.costUsd != null &&
          ` · ${t('reconcileDetailSnapshotCost')}: ${formatDollars(snapshot.costUsd)}${
            snapshot.supplierOrderNo ? ` · #${snapshot.supplierOrderNo}` : ''
          }`}
      </p>
    );
  }
  return (
    <div className="space-y-2">
      {data.supplierOrders.map((purchase) => (
        <PurchaseCard key={purchase.id} purchase={purchase} />
      ))}
    </div>
  );
}
