import { Minus, PanelLeftClose, PanelLeftOpen, Square, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { brandName } from '../i18n/locales';
import { useLocale } from '../i18n/LocaleProvider';
import { pickLabel } from './routeRules';
import { runWindowOp, type WindowOp } from './windowOps';

// Room for the system's own traffic-light buttons at the window's top left.
const MAC_LEFT_INSET = 84;
const LEFT_INSET = 12;

function WindowButton({
  op,
  label,
  danger,
  children,
}: {
  op: WindowOp;
  label: string;
  danger?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={() => runWindowOp(op)}
      className={`flex h-full w-11 items-center justify-center text-[var(--muted)] transition-colors focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-[var(--accent)] ${
        danger
          ? 'hover:bg-red-600 hover:text-white'
          : 'hover:bg-black/5 hover:text-[var(--foreground)] dark:hover:bg-white/10'
      }`}
    >
      {children}
    </button>
  );
}

/**
 * The window's title bar. Only the bar itself and the elements marked as drag regions move the
 * window: the host starts a drag only for presses directly on such an element, so the buttons
 * inside stay ordinary buttons.
 */
export function TitleBar({
  isMac,
  collapsed,
  onToggleCollapsed,
}: {
  isMac: boolean;
  collapsed: boolean;
  onToggleCollapsed: () => void;
}) {
  const { locale } = useLocale();
  const collapseLabel = collapsed
    ? pickLabel(locale, '展开菜单', 'Expand menu')
    : pickLabel(locale, '折叠菜单', 'Collapse menu');
  return (
    <header
      data-window-drag-region
      className="fixed inset-x-0 top-0 z-40 flex h-[var(--desktop-titlebar-h)] select-none items-center border-b border-[var(--border)] bg-[var(--surface)]"
    >
      <div
        data-window-drag-region
        data-chrome-left
        className="flex h-full items-center gap-2"
        style={{ paddingLeft: isMac ? MAC_LEFT_INSET : LEFT_INSET }}
      >
        <button
          type="button"
          aria-label={collapseLabel}
          aria-pressed={collapsed}
          title={collapseLabel}
          onClick={onToggleCollapsed}
          className="flex h-7 w-7 items-center justify-center rounded-md text-[var(--muted)] hover:bg-black/5 hover:text-[var(--foreground)] focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10"
        >
          {collapsed ? (
            <PanelLeftOpen aria-hidden size={16} />
          ) : (
            <PanelLeftClose aria-hidden size={16} />
          )}
        </button>
        <span data-window-drag-region className="text-sm font-semibold tracking-wide">
          {brandName(locale)}
        </span>
      </div>
      <div data-window-drag-region className="h-full flex-1" />
      {!isMac && (
        <div className="flex h-full items-stretch">
          <WindowButton op="minimize" label={pickLabel(locale, '最小化', 'Minimize')}>
            <Minus aria-hidden size={14} />
          </WindowButton>
          <WindowButton op="toggleMaximize" label={pickLabel(locale, '最大化', 'Maximize')}>
            <Square aria-hidden size={12} />
          </WindowButton>
          <WindowButton op="close" label={pickLabel(locale, '关闭', 'Close')} danger>
            <X aria-hidden size={15} />
          </WindowButton>
        </div>
      )}
    </header>
  );
}
