import { KeyRound, LogOut, Package, ReceiptText, Wallet, type LucideIcon } from 'lucide-react';
import { formatBalance } from '../../core/chrome/CustomerAccountMenu';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { LocaleLink, PATHS } from '../../core/nav';
import { usePlatform } from '../../core/platform';
import { useCustomerSession } from '../../core/session';
import { UpdateCard } from '../../core/update/UpdateCard';
import { DarkHeader } from '../orders/OrderScreenParts';
import { secondaryButtonClass } from './accountStyles';
import { MobileAccountScreen } from './MobileAccountScreen';
import { PulsingCard, SignInCard } from './SignInCard';
import { sessionView } from './SignInGate';

interface Tile {
  href: string;
  icon: LucideIcon;
  title: string;
  line: string;
}

function TileLink({ href, icon: Icon, title, line }: Tile) {
  return (
    <LocaleLink
      href={href}
      className="group flex items-start gap-3 rounded-2xl border border-border bg-surface p-5 shadow-sm transition-colors hover:border-accent focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent"
    >
      <span
        aria-hidden
        className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-amber-100 text-amber-800 dark:bg-amber-900/50 dark:text-amber-300"
      >
        <Icon size={20} />
      </span>
      <span className="min-w-0">
        <span className="block font-semibold">{title}</span>
        {/* Where the line only repeats the title, reading it twice helps nobody. */}
        <span aria-hidden={line === title || undefined} className="block text-sm text-muted">
          {line}
        </span>
      </span>
    </LocaleLink>
  );
}

/** The account home on the web and in the desktop app. */
function WebAccountScreen() {
  const t = useTexts('account');
  const session = useCustomerSession();
  const view = sessionView(session);
  const tiles: Tile[] = [
    { href: PATHS.recharge, icon: Wallet, title: t('recharge'), line: t('rechargeTitle') },
    { href: PATHS.ledger, icon: ReceiptText, title: t('ledger'), line: t('ledger') },
    { href: PATHS.security, icon: KeyRound, title: t('security'), line: t('securityDesc') },
    { href: PATHS.orderSearch, icon: Package, title: t('myOrders'), line: t('myOrders') },
  ];

  return (
    <section data-screen="account" className="mx-auto flex max-w-3xl flex-col gap-6">
      {view === 'in' ? (
        <DarkHeader label={t('title')} heading={<span className="break-all">{session.email}</span>}>
          <p className="mt-4 text-sm text-slate-300">{t('balance')}</p>
          <p className="text-4xl font-bold tracking-tight tabular-nums">
            {formatBalance(session.balance)}
          </p>
        </DarkHeader>
      ) : (
        <DarkHeader label={t('title')} heading={t('title')}>
          <p className="mt-1 text-sm text-slate-300">{t('subtitle')}</p>
        </DarkHeader>
      )}

      {view === 'loading' && <PulsingCard />}
      {view === 'login' && <SignInCard title={t('loginTitle')} />}
      {view === 'in' && (
        <>
          <nav aria-label={t('title')} className="grid gap-3 sm:grid-cols-2">
            {tiles.map((tile) => (
              <TileLink key={tile.href} {...tile} />
            ))}
          </nav>
          <button
            type="button"
            onClick={session.logout}
            className={`${secondaryButtonClass} text-red-700 sm:w-auto sm:self-start dark:text-red-400`}
          >
            <LogOut aria-hidden size={16} />
            {t('logout')}
          </button>
        </>
      )}

      {/* Last on the screen; it draws nothing outside the native apps. */}
      <UpdateCard />
    </section>
  );
}

/** The account home: the mobile shell has its own layout of the same things. */
export function AccountScreen() {
  const { isMobileApp } = usePlatform();
  return isMobileApp ? <MobileAccountScreen /> : <WebAccountScreen />;
}
