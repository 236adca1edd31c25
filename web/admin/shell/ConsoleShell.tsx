import { usePlatform } from '../../core/platform';
import { MobileConsoleShell } from '../mobile/MobileConsoleShell';
import { useAdminSession } from '../session/AdminSessionProvider';
import { BrandMark } from './BrandMark';
import { PanelArea } from './PanelArea';
import { WebSidebar } from './WebSidebar';

function ConsoleHeader() {
  const { email, logout } = useAdminSession();
  return (
    <header className="sticky top-0 z-20 border-b border-[var(--border)] bg-[var(--surface)]/95 backdrop-blur">
      <div className="mx-auto flex h-14 max-w-[1200px] items-center gap-3 px-4">
        <BrandMark as="h1" />
        <span className="ml-auto truncate text-xs text-[var(--muted)]">{email}</span>
        <button
          type="button"
          onClick={logout}
          className="h-8 shrink-0 rounded-full border border-[var(--border)] px-3.5 text-sm hover:bg-black/5 focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10"
        >
          登出
        </button>
      </div>
    </header>
  );
}

/**
 * The signed-in console, laid out for where it runs: the mobile shell has its own; the web and
 * the desktop window share the header, and only the web keeps the navigation in the page (the
 * desktop window has it in its sidebar).
 */
export function ConsoleShell() {
  const { isMobileApp, isDesktopApp } = usePlatform();
  if (isMobileApp) return <MobileConsoleShell />;
  return (
    <div data-screen="admin-console" className="min-h-full">
      <ConsoleHeader />
      <main
        className={
          'mx-auto w-full max-w-[1200px] p-4 ' +
          (isDesktopApp ? '' : 'grid gap-4 lg:grid-cols-[210px_minmax(0,1fr)] lg:items-start')
        }
      >
        {!isDesktopApp && <WebSidebar />}
        <PanelArea />
      </main>
    </div>
  );
}
