import { ChevronDown, House } from 'lucide-react';
import { useState } from 'react';
import { Hint } from '../../core/chrome/Hint';
import { useSidebarCollapsed } from '../../core/chrome/DesktopChromeSlots';
import { LocaleLink } from '../../core/nav';
import { useChromeTexts } from '../i18n/AdminMessages';
import { ADMIN_GOTO_PANEL_EVENT } from '../routes/AdminRouteProvider';
import {
  PANELS,
  SIDEBAR_ITEMS,
  panelLabel,
  sidebarGroupOf,
  type PanelGroup,
  type PanelId,
} from '../routes/panels';
import { accentTextClass, navActiveClass, navEntryClass, navIdleClass } from './navStyles';
import { useHighlightedPanel } from './useHighlightedPanel';

function openFor(panel: PanelId, opened: Record<string, boolean>): Record<string, boolean> {
  const group = sidebarGroupOf(panel);
  return group && !opened[group.key] ? { ...opened, [group.key]: true } : opened;
}

function PanelEntry({
  panel,
  active,
  collapsed,
  onSelect,
}: {
  panel: PanelId;
  active: boolean;
  collapsed: boolean;
  onSelect: (panel: PanelId) => void;
}) {
  const t = useChromeTexts();
  const label = panelLabel(panel, t);
  return (
    <li>
      <Hint label={label} enabled={collapsed}>
        <button
          type="button"
          aria-label={collapsed ? label : undefined}
          aria-current={active ? 'page' : undefined}
          onClick={() => onSelect(panel)}
          className={navEntryClass + (active ? navActiveClass : navIdleClass)}
        >
          <span aria-hidden className="w-5 shrink-0 text-center">
            {PANELS[panel].icon}
          </span>
          {!collapsed && <span className="truncate">{label}</span>}
        </button>
      </Hint>
    </li>
  );
}

/**
 * The console's navigation in the desktop window's sidebar. It talks to the console only through
 * window events, as it lives in the window's chrome rather than inside the console.
 */
export function DesktopAdminNav() {
  const t = useChromeTexts();
  const collapsed = useSidebarCollapsed();
  const [highlighted, setHighlighted] = useHighlightedPanel();
  // Open groups, toggled by hand; the group of the highlighted panel opens whenever the
  // highlight moves into it (adjusted while rendering, the way React recommends over an effect).
  const [opened, setOpened] = useState<Record<string, boolean>>(() => openFor(highlighted, {}));
  const [seen, setSeen] = useState(highlighted);
  if (seen !== highlighted) {
    setSeen(highlighted);
    setOpened((was) => openFor(highlighted, was));
  }

  const select = (panel: PanelId) => {
    setHighlighted(panel);
    window.dispatchEvent(new CustomEvent(ADMIN_GOTO_PANEL_EVENT, { detail: panel }));
  };

  const entry = (panel: PanelId) => (
    <PanelEntry
      key={panel}
      panel={panel}
      active={panel === highlighted}
      collapsed={collapsed}
      onSelect={select}
    />
  );

  const group = (g: PanelGroup) => {
    const holdsHighlight = g.panels.includes(highlighted);
    const open = opened[g.key] === true;
    if (collapsed) {
      return (
        <li key={g.key}>
          <hr aria-hidden className="mx-auto my-1.5 w-6 border-[var(--border)]" />
          <ul className="flex flex-col gap-1">{g.panels.map(entry)}</ul>
        </li>
      );
    }
    return (
      <li key={g.key}>
        <button
          type="button"
          aria-expanded={open}
          onClick={() => setOpened((was) => ({ ...was, [g.key]: !open }))}
          className={navEntryClass + (!open && holdsHighlight ? accentTextClass : navIdleClass)}
        >
          <span aria-hidden className="w-5 shrink-0 text-center">
            {g.icon}
          </span>
          <span className="flex-1 truncate">{t(g.label)}</span>
          <ChevronDown
            aria-hidden
            size={14}
            className={`shrink-0 transition-transform ${open ? 'rotate-180' : ''}`}
          />
        </button>
        {open && <ul className="mt-1 flex flex-col gap-1 pl-3">{g.panels.map(entry)}</ul>}
      </li>
    );
  };

  const home = t('home');
  return (
    <nav aria-label={t('adminNav')}>
      <ul className="flex flex-col gap-1">
        <li className="mb-1 border-b border-[var(--border)] pb-1">
          <Hint label={home} enabled={collapsed}>
            <LocaleLink
              href="/"
              aria-label={collapsed ? home : undefined}
              className={navEntryClass + navIdleClass}
            >
              <House aria-hidden size={18} className="shrink-0" />
              {!collapsed && <span className="truncate">{home}</span>}
            </LocaleLink>
          </Hint>
        </li>
        {SIDEBAR_ITEMS.map((item) => ('panel' in item ? entry(item.panel) : group(item.group)))}
      </ul>
    </nav>
  );
}
