import { ChevronLeft, LayoutGrid, LogOut, Package, MessagesSquare, User } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { accentTextClass } from '../../core/chrome/sidebarStyles';
import { useAdminTexts } from '../i18n/AdminMessages';
import { PanelSwitch } from '../panels/panelScreens';
import { useAdminPanel } from '../routes/AdminRouteProvider';
import { panelLabel, type PanelId } from '../routes/panels';
import { useAdminSession } from '../session/AdminSessionProvider';
import { MobileAccount } from './MobileAccount';
import { MobileOverview } from './MobileOverview';

type View = 'overview' | 'panel' | 'account';

function TabButton({
  label,
  icon,
  current,
  onClick,
}: {
  label: string;
  icon: ReactNode;
  current: boolean;
  onClick: () => void;
}) {
  return (
    <li className="flex-1">
      <button
        type="button"
        aria-current={current ? 'page' : undefined}
        onClick={onClick}
        className={
          'flex h-14 w-full flex-col items-center justify-center gap-0.5 text-[11px] focus-visible:outline-2 focus-visible:outline-[var(--accent)] ' +
          (current ? `font-medium ${accentTextClass}` : 'text-[var(--muted)]')
        }
      >
        {icon}
        {label}
      </button>
    </li>
  );
}

/** The console in the mobile shell: an overview of tiles, one panel at a time, and the account. */
export function MobileConsoleShell() {
  const t = useAdminTexts();
  const navigate = useNavigate();
  const { logout } = useAdminSession();
  const { panel, setPanel } = useAdminPanel();
  const [view, setView] = useState<View>('overview');

  const open = (id: PanelId) => {
    setPanel(id);
    setView('panel');
  };
  const toStore = () => void navigate('/');

  const title = view === 'panel' ? panelLabel(panel, t) : `万特利 · ${t('m.brand')}`;
  return (
    <div data-screen="admin-console" className="flex min-h-dvh flex-col bg-[var(--background)]">
      <header className="sticky top-0 z-20 flex h-[calc(52px+var(--safe-top))] items-end border-b border-[var(--border)] bg-[var(--surface)] px-2 pt-[var(--safe-top)] pb-1.5">
        {view === 'panel' && (
          <button
            type="button"
            aria-label={t('m.back')}
            onClick={() => setView('overview')}
            className="grid h-9 w-9 place-items-center rounded-full focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
          >
            <ChevronLeft aria-hidden size={20} />
          </button>
        )}
        <h1 className="min-w-0 flex-1 truncate px-2 pb-1.5 text-base font-semibold">{title}</h1>
        <button
          type="button"
          aria-label={t('m.exit')}
          onClick={toStore}
          className="grid h-9 w-9 place-items-center rounded-full text-[var(--muted)] focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
        >
          <LogOut aria-hidden size={18} />
        </button>
      </header>
      <main className="flex-1 px-4 pt-4 pb-[calc(72px+var(--safe-bottom))]">
        {view === 'overview' && <MobileOverview onOpen={open} />}
        {view === 'panel' && (
          <div className="rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-3">
            <PanelSwitch panel={panel} />
          </div>
        )}
        {view === 'account' && (
          <MobileAccount
            onSettings={() => open('settings')}
            onStore={toStore}
            onSignOut={() => {
              logout();
              toStore();
            }}
          />
        )}
      </main>
      <nav
        aria-label={t('menu')}
        className="fixed inset-x-0 bottom-0 z-20 border-t border-[var(--border)] bg-[var(--surface)] pb-[var(--safe-bottom)]"
      >
        <ul className="flex">
          <TabButton
            label={t('m.tabOverview')}
            icon={<LayoutGrid aria-hidden size={20} />}
            current={view === 'overview'}
            onClick={() => setView('overview')}
          />
          <TabButton
            label={t('m.tabProducts')}
            icon={<Package aria-hidden size={20} />}
            current={view === 'panel' && panel === 'products'}
            onClick={() => open('products')}
          />
          <TabButton
            label={t('m.tabSupport')}
            icon={<MessagesSquare aria-hidden size={20} />}
            current={view === 'panel' && panel === 'support-sessions'}
            onClick={() => open('support-sessions')}
          />
          <TabButton
            label={t('m.tabAccount')}
            icon={<User aria-hidden size={20} />}
            current={view === 'account'}
            onClick={() => setView('account')}
          />
        </ul>
      </nav>
    </div>
  );
}
