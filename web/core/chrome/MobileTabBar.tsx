import { CircleUser, House, LayoutGrid, ReceiptText, type LucideIcon } from 'lucide-react';
import { useUnreadSupportCount } from '../chat/unreadSupportCount';
import { useLocale, useTexts } from '../i18n/LocaleProvider';
import { LocaleLink, useRoutePath } from '../nav';
import { usePlatform } from '../platform';
import { useUpdateState } from '../update/updateState';
import { useBottomBarVisible } from './bottomBarCounter';
import { accentTextClass } from './sidebarStyles';
import { TAB_ENTRIES, isActivePath, isConsolePath, pickLabel, type TabKey } from './routeRules';

const ICONS: Record<TabKey, LucideIcon> = {
  home: House,
  categories: LayoutGrid,
  orders: ReceiptText,
  account: CircleUser,
};

/**
 * The mobile shell's bottom tabs. It steps aside for a screen's own bottom action bar and in
 * the console. The account tab carries a dot while an update waits or the chat holds unread
 * replies; `hasUnreadSupport` sets the chat's part from outside.
 */
export function MobileTabBar({ hasUnreadSupport = false }: { hasUnreadSupport?: boolean }) {
  const { isMobileApp } = usePlatform();
  const path = useRoutePath();
  const t = useTexts('nav');
  const { locale } = useLocale();
  const { updateAvailable } = useUpdateState();
  const barShown = useBottomBarVisible();
  const unreadSupport = useUnreadSupportCount() > 0 || hasUnreadSupport;
  if (!isMobileApp || isConsolePath(path) || barShown) return null;

  return (
    <nav
      aria-label={pickLabel(locale, '主导航', 'Primary')}
      className="fixed inset-x-0 bottom-0 z-40 border-t border-[var(--border)] bg-[var(--surface)]/95 backdrop-blur"
      style={{
        paddingBottom: 'var(--safe-bottom)',
        paddingLeft: 'var(--safe-left)',
        paddingRight: 'var(--safe-right)',
      }}
    >
      <ul className="flex h-14">
        {TAB_ENTRIES.map((entry) => {
          const Icon = ICONS[entry.key];
          const active = isActivePath(path, entry.target, entry.also);
          const dot = entry.key === 'account' && (updateAvailable || unreadSupport);
          return (
            <li key={entry.key} className="flex-1">
              <LocaleLink
                href={entry.target}
                aria-current={active ? 'page' : undefined}
                data-dot={dot ? '' : undefined}
                className={`relative flex h-full flex-col items-center justify-center gap-0.5 text-[11px] focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-[var(--accent)] ${
                  active ? `font-medium ${accentTextClass}` : 'text-[var(--muted)]'
                }`}
              >
                {active && (
                  <span
                    aria-hidden
                    className="absolute left-1/2 top-0 h-0.5 w-8 -translate-x-1/2 rounded-full bg-[var(--accent)]"
                  />
                )}
                <span className="relative">
                  <Icon aria-hidden size={22} />
                  {dot && (
                    <span
                      aria-hidden
                      className="absolute -right-1 -top-0.5 h-2 w-2 rounded-full bg-red-500"
                    />
                  )}
                </span>
                {t(entry.label)}
              </LocaleLink>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
