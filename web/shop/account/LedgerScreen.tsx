import { Loader2 } from 'lucide-react';
import { useLocale, useTexts, type Texts } from '../../core/i18n/LocaleProvider';
import type { LedgerEntry } from '../../core/rpc/contract/account';
import { rpc } from '../../core/rpc/hooks';
import { useCustomerSession } from '../../core/session';
import { formatOrderTime } from '../orders/orderState';
import { secondaryButtonClass } from './accountStyles';
import { BackToAccountHeader } from './BackToAccountHeader';
import { SignInGate } from './SignInGate';

export const LEDGER_PAGE_SIZE = 20;

const KNOWN_TYPES = new Set(['recharge', 'purchase', 'refund', 'adjust']);

const dollars = (amount: number) => (Math.round(Math.abs(amount) * 100) / 100).toFixed(2);

/** A balance change as the customer reads it: "+$5.00" or "-$5.00"; nothing at all is a plus. */
export function formatDelta(delta: number): string {
  return `${delta >= 0 ? '+' : '-'}$${dollars(delta)}`;
}

function typeLabel(t: Texts, type: string): string {
  return KNOWN_TYPES.has(type) ? t(`ledgerType_${type}`) : type;
}

function EntryRow({ entry }: { entry: LedgerEntry }) {
  const t = useTexts('account');
  const { locale } = useLocale();
  const plus = entry.delta >= 0;
  const when = formatOrderTime(entry.createdAt, locale);
  return (
    <li data-ledger-entry={entry.id} className="flex items-start justify-between gap-4 px-5 py-4">
      <div className="min-w-0">
        <p className="font-medium">{typeLabel(t, entry.type)}</p>
        <p className="text-xs break-words text-muted">
          {entry.memo ? `${when} · ${entry.memo}` : when}
        </p>
      </div>
      <div className="shrink-0 text-right tabular-nums">
        <p
          data-sign={plus ? 'plus' : 'minus'}
          className={`font-semibold ${plus ? 'text-emerald-700 dark:text-emerald-400' : 'text-red-700 dark:text-red-400'}`}
        >
          {formatDelta(entry.delta)}
        </p>
        <p className="text-xs text-muted">{`$${entry.balanceAfter.toFixed(2)}`}</p>
      </div>
    </li>
  );
}

function PlaceholderRows() {
  return (
    <ul aria-busy="true" className="divide-y divide-border">
      {[0, 1, 2].map((index) => (
        <li key={index} data-testid="ledger-placeholder" className="flex justify-between px-5 py-4">
          <div className="h-4 w-1/3 animate-pulse rounded bg-border" />
          <div className="h-4 w-16 animate-pulse rounded bg-border" />
        </li>
      ))}
    </ul>
  );
}

function LedgerList() {
  const t = useTexts('account');
  const session = useCustomerSession();
  const ledger = rpc.account.ledger.useInfiniteQuery(
    { sessionToken: session.token, limit: LEDGER_PAGE_SIZE },
    { enabled: session.token !== '' },
  );
  const frame = 'rounded-2xl border border-border bg-surface shadow-sm';

  if (ledger.isPending)
    return (
      <div className={frame}>
        <PlaceholderRows />
      </div>
    );
  const entries = ledger.data?.pages.flatMap((page) => page.items) ?? [];
  if (entries.length === 0) {
    return <p className={`${frame} px-6 py-10 text-center text-muted`}>{t('ledgerEmpty')}</p>;
  }
  const fetching = ledger.isFetchingNextPage;
  return (
    <div className="flex flex-col gap-3">
      <ul className={`${frame} divide-y divide-border`}>
        {entries.map((entry) => (
          <EntryRow key={entry.id} entry={entry} />
        ))}
      </ul>
      {ledger.hasNextPage && (
        <button
          type="button"
          aria-busy={fetching}
          // Kept enabled while busy so keyboard focus stays on it; a second press waits instead.
          onClick={() => void (fetching || ledger.fetchNextPage())}
          className={secondaryButtonClass}
        >
          {fetching && <Loader2 aria-hidden size={16} className="animate-spin" />}
          {t('loadMore')}
        </button>
      )}
    </div>
  );
}

/** The customer's balance movements, newest first, a page at a time. */
export function LedgerScreen() {
  const t = useTexts('account');
  return (
    <section data-screen="ledger" className="mx-auto flex max-w-2xl flex-col gap-4 py-6">
      <BackToAccountHeader heading={t('ledger')} />
      <SignInGate>
        <LedgerList />
      </SignInGate>
    </section>
  );
}
