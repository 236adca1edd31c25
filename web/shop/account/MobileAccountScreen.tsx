import {
  ChevronRight,
  CircleUser,
  Headset,
  KeyRound,
  LogOut,
  Package,
  ReceiptText,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { useUnreadSupportCount } from '../../core/chat/unreadSupportCount';
import { formatBalance } from '../../core/chrome/CustomerAccountMenu';
import { SUPPORT_TOGGLE_EVENT } from '../../core/chrome/Sidebar';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { LocaleLink, PATHS } from '../../core/nav';
import { useCustomerSession } from '../../core/session';
import { UpdateCard } from '../../core/update/UpdateCard';
import { cardClass, primaryButtonClass, secondaryButtonClass } from './accountStyles';
import { PullToRefresh } from './PullToRefresh';
import { PulsingCard, SignInCard } from './SignInCard';
import { sessionView } from './SignInGate';

const rowClass =
  'flex min-h-12 w-full items-center gap-3 px-4 py-3 text-left text-sm font-medium ' +
  'hover:bg-black/5 focus-visible:outline-2 focus-visible:-outline-offset-2 ' +
  'focus-visible:outline-accent dark:hover:bg-white/10';

function RowBody({ icon: Icon, label, dot }: { icon: LucideIcon; label: string; dot?: ReactNode }) {
  return (
    <>
      <Icon aria-hidden size={18} className="shrink-0 text-muted" />
      <span className="flex-1">{label}</span>
      {dot}
      <ChevronRight aria-hidden size={16} className="text-muted" />
    </>
  );
}

function SignedIn() {
  const t = useTexts('account');
  const { email, balance, logout } = useCustomerSession();
  const unread = useUnreadSupportCount();
  const links: [string, LucideIcon, string][] = [
    [PATHS.orderSearch, Package, t('myOrders')],
    [PATHS.ledger, ReceiptText, t('ledger')],
    [PATHS.security, KeyRound, t('security')],
  ];
  return (
    <>
      <section className={cardClass} aria-label={t('title')}>
        <div className="flex items-center gap-3">
          <CircleUser aria-hidden size={44} className="shrink-0 text-muted" strokeWidth={1.5} />
          <div className="min-w-0">
            <p className="truncate font-semibold">{email}</p>
            <p className="flex items-center gap-1.5 text-xs text-muted">
              <span aria-hidden className="h-2 w-2 rounded-full bg-emerald-500" />
              {t('loggedIn')}
            </p>
          </div>
        </div>
        <p className="mt-5 text-sm text-muted">{t('balance')}</p>
        <p className="text-3xl font-bold tracking-tight tabular-nums">{formatBalance(balance)}</p>
        <LocaleLink href={PATHS.recharge} className={`${primaryButtonClass} mt-4`}>
          <Wallet aria-hidden size={16} />
          {t('recharge')}
        </LocaleLink>
      </section>

      <nav
        aria-label={t('title')}
        className="overflow-hidden rounded-2xl border border-border bg-surface"
      >
        <ul className="divide-y divide-border">
          {links.map(([href, icon, label]) => (
            <li key={href}>
              <LocaleLink href={href} className={rowClass}>
                <RowBody icon={icon} label={label} />
              </LocaleLink>
            </li>
          ))}
          <li>
            <button
              type="button"
              onClick={() => window.dispatchEvent(new Event(SUPPORT_TOGGLE_EVENT))}
              className={rowClass}
            >
              <RowBody
                icon={Headset}
                label={t('contactSupport')}
                dot={
                  unread > 0 && (
                    <span data-red-dot="" className="h-2 w-2 rounded-full bg-red-500">
                      <span className="sr-only">{t('unreadSupport')}</span>
                    </span>
                  )
                }
              />
            </button>
          </li>
        </ul>
      </nav>

      <button
        type="button"
        onClick={logout}
        className={`${secondaryButtonClass} text-red-700 dark:text-red-400`}
      >
        <LogOut aria-hidden size={16} />
        {t('logout')}
      </button>
    </>
  );
}

/** The account home in the mobile shell: one column, pulled down to refresh. */
export function MobileAccountScreen() {
  const t = useTexts('account');
  const view = sessionView(useCustomerSession());
  return (
    <PullToRefresh>
      <section data-screen="account" className="flex flex-col gap-4">
        <h1 className="sr-only">{t('title')}</h1>
        {view === 'loading' && (
          <>
            <PulsingCard className="h-44" />
            <PulsingCard className="h-56" />
          </>
        )}
        {view === 'login' && <SignInCard title={t('loginTitle')} />}
        {view === 'in' && <SignedIn />}
        {view !== 'loading' && <UpdateCard />}
      </section>
    </PullToRefresh>
  );
}
