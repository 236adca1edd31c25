import { Headset, House, ReceiptText, Wallet, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { useLocale, useTexts } from '../i18n/LocaleProvider';
import { LocaleLink } from '../nav';
import { CustomerAccountMenu } from './CustomerAccountMenu';
import { SidebarCollapsedProvider, useDesktopChromeSlots } from './DesktopChromeSlots';
import { Hint } from './Hint';
import { LanguageMenu } from './LanguageMenu';
import {
  SIDEBAR_ENTRIES,
  isActivePath,
  isAdminMenuPath,
  isConsolePath,
  pickLabel,
  type SidebarEntry,
  type SidebarKey,
} from './routeRules';
import { accentTextClass } from './sidebarStyles';
import { ThemeButton } from './ThemeButton';
import { UpdateEntry } from './UpdateEntry';

export const SUPPORT_TOGGLE_EVENT = 'lumora:toggle-support';

const ICONS: Record<SidebarKey, LucideIcon> = {
  home: House,
  orders: ReceiptText,
  recharge: Wallet,
  support: Headset,
};

const entryClass =
  'flex h-9 w-full items-center gap-3 rounded-md px-2.5 text-sm transition-colors ' +
  'focus-visible:outline-2 focus-visible:outline-[var(--accent)] ';
const idleClass =
  'text-[var(--muted)] hover:bg-black/5 hover:text-[var(--foreground)] dark:hover:bg-white/10';
const activeClass = `bg-[var(--accent)]/15 font-medium ${accentTextClass}`;

function StorefrontEntry({
  entry,
  path,
  collapsed,
}: {
  entry: SidebarEntry;
  path: string;
  collapsed: boolean;
}) {
  const t = useTexts('nav');
  const label = t(entry.label);
  const Icon = ICONS[entry.key];
  const active = entry.target !== null && isActivePath(path, entry.target);
  const body = (
    <>
      <Icon aria-hidden size={18} className="shrink-0" />
      {!collapsed && <span className="truncate">{label}</span>}
    </>
  );
  const className = entryClass + (active ? activeClass : idleClass);
  return (
    <li>
      <Hint label={label} enabled={collapsed}>
        {entry.target === null ? (
          <button
            type="button"
            aria-label={collapsed ? label : undefined}
            onClick={() => window.dispatchEvent(new Event(SUPPORT_TOGGLE_EVENT))}
            className={className}
          >
            {body}
          </button>
        ) : (
          <LocaleLink
            href={entry.target}
            aria-label={collapsed ? label : undefined}
            aria-current={active ? 'page' : undefined}
            className={className}
          >
            {body}
          </LocaleLink>
        )}
      </Hint>
    </li>
  );
}

/** The storefront's entries: home, orders, recharge and support. */
export function StorefrontNav({ path, collapsed }: { path: string; collapsed: boolean }) {
  const { locale } = useLocale();
  return (
    <nav aria-label={pickLabel(locale, '主导航', 'Primary')}>
      <ul className="flex flex-col gap-1">
        {SIDEBAR_ENTRIES.map((entry) => (
          <StorefrontEntry key={entry.key} entry={entry} path={path} collapsed={collapsed} />
        ))}
      </ul>
    </nav>
  );
}

/**
 * The fixed left column below the title bar: navigation on top, the column's footer below. The
 * boot document draws the same column, with the storefront's navigation and no footer.
 */
export function SidebarColumn({
  collapsed,
  width,
  navigation,
  footer,
}: {
  collapsed: boolean;
  width: number;
  navigation: ReactNode;
  footer?: ReactNode;
}) {
  return (
    <aside
      data-chrome-sidebar={collapsed ? 'collapsed' : 'expanded'}
      className="fixed bottom-0 left-0 top-[var(--desktop-titlebar-h)] z-30 flex flex-col gap-2 overflow-hidden border-r border-[var(--border)] bg-[var(--surface)] px-2 py-3 transition-[width] duration-200"
      style={{ width }}
    >
      <div className="min-h-0 flex-1 overflow-y-auto">{navigation}</div>
      {footer}
    </aside>
  );
}

/** The sidebar: navigation, preferences, update and account. */
export function Sidebar({
  path,
  collapsed,
  width,
}: {
  path: string;
  collapsed: boolean;
  width: number;
}) {
  const { adminNav, adminMenu } = useDesktopChromeSlots();
  // The pieces handed in as slots learn from here whether the sidebar is collapsed.
  return (
    <SidebarCollapsedProvider value={collapsed}>
      <SidebarColumn
        collapsed={collapsed}
        width={width}
        navigation={
          isConsolePath(path) ? adminNav : <StorefrontNav path={path} collapsed={collapsed} />
        }
        footer={
          <>
            {!collapsed && (
              <div className="flex items-center gap-1">
                <LanguageMenu />
                <ThemeButton />
              </div>
            )}
            <UpdateEntry collapsed={collapsed} />
            {isAdminMenuPath(path) ? adminMenu : <CustomerAccountMenu collapsed={collapsed} />}
          </>
        }
      />
    </SidebarCollapsedProvider>
  );
}
