import { rpc } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { formatYuan } from '../i18n/format';

// The waiting list is fetched up to this many; a full page means "at least".
export const WAITING_LIMIT = 100;

/** "100+" once the waiting list is full, the bare count below that. */
export function waitingLabel(count: number): string {
  return count >= WAITING_LIMIT ? `${WAITING_LIMIT}+` : String(count);
}

type Tone = 'plain' | 'warning' | 'success';

const TONE: Record<Tone, string> = {
  plain: 'text-[var(--foreground)]',
  warning: 'text-orange-700 dark:text-orange-400',
  success: 'text-green-700 dark:text-green-400',
};

function Figure({
  label,
  value,
  loading,
  tone = 'plain',
}: {
  label: string;
  value: string;
  loading: boolean;
  tone?: Tone;
}) {
  return (
    <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3">
      <dt className="text-xs text-[var(--muted)]">{label}</dt>
      <dd className={`mt-1 text-lg font-semibold tabular-nums ${TONE[tone]}`}>
        {loading ? (
          <span
            aria-busy="true"
            className="block h-6 w-16 animate-pulse rounded bg-black/10 dark:bg-white/10"
          />
        ) : (
          value
        )}
      </dd>
    </div>
  );
}

/** Today's four figures. A query that fails, or a figure that is missing, shows 0. */
export function FigureTiles() {
  const t = useAdminTexts();
  const dashboard = rpc.orders.salesDashboard.useQuery({ days: 7 }, { staleTime: 30_000 });
  const presence = rpc.orders.onlinePresence.useQuery(undefined, { refetchInterval: 30_000 });
  const waiting = rpc.customerService.adminListSessions.useQuery(
    { status: 'waiting_human', limit: WAITING_LIMIT },
    { staleTime: 15_000 },
  );
  const overview = dashboard.data?.overview;
  const waitingCount = waiting.data?.items?.length ?? 0;
  const online = (presence.data?.loggedIn ?? 0) + (presence.data?.anonymous ?? 0);
  return (
    <dl aria-label={t('m.figures')} className="grid grid-cols-2 gap-2">
      <Figure
        label={t('m.mGmv')}
        value={formatYuan(overview?.todayCny ?? 0)}
        loading={dashboard.isPending && dashboard.fetchStatus !== 'idle'}
      />
      <Figure
        label={t('m.mOrders')}
        value={String(overview?.todayOrders ?? 0)}
        loading={dashboard.isPending && dashboard.fetchStatus !== 'idle'}
      />
      <Figure
        label={t('m.mPending')}
        value={waitingLabel(waitingCount)}
        loading={waiting.isPending && waiting.fetchStatus !== 'idle'}
        tone={waitingCount > 0 ? 'warning' : 'plain'}
      />
      <Figure
        label={t('m.mOnline')}
        value={String(online)}
        loading={presence.isPending && presence.fetchStatus !== 'idle'}
        tone={online > 0 ? 'success' : 'plain'}
      />
    </dl>
  );
}
