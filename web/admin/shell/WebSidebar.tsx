import { ChevronDown } from 'lucide-react';
import { useState } from 'react';
import { useAdminTexts } from '../i18n/AdminMessages';
import { navActiveClass, navEntryClass, navIdleClass } from '../nav/navStyles';
import { useAdminPanel } from '../routes/AdminRouteProvider';
import { PANELS, SIDEBAR_ITEMS, panelLabel, sidebarGroupOf, type PanelId } from '../routes/panels';

/** The console's own sidebar in a plain browser: one group open at a time. */
export function WebSidebar() {
  const t = useAdminTexts();
  const { panel, setPanel } = useAdminPanel();
  const [openGroup, setOpenGroup] = useState<string | null>(
    () => sidebarGroupOf(panel)?.key ?? null,
  );

  const entry = (id: PanelId) => {
    const active = id === panel;
    return (
      <li key={id}>
        <button
          type="button"
          aria-current={active ? 'page' : undefined}
          onClick={() => setPanel(id)}
          className={navEntryClass + (active ? navActiveClass : navIdleClass)}
        >
          <span aria-hidden className="w-5 shrink-0 text-center">
            {PANELS[id].icon}
          </span>
          <span className="truncate">{panelLabel(id, t)}</span>
        </button>
      </li>
    );
  };

  return (
    <nav aria-labelledby="admin-menu-heading" className="flex flex-col gap-2">
      <h2 id="admin-menu-heading" className="px-2.5 text-xs font-semibold text-[var(--muted)]">
        {t('menu')}
      </h2>
      <ul className="flex flex-col gap-1">
        {SIDEBAR_ITEMS.map((item) => {
          if ('panel' in item) return entry(item.panel);
          const { group } = item;
          const open = openGroup === group.key;
          return (
            <li key={group.key}>
              <button
                type="button"
                aria-expanded={open}
                onClick={() => setOpenGroup(open ? null : group.key)}
                className={navEntryClass + navIdleClass}
              >
                <span aria-hidden className="w-5 shrink-0 text-center">
                  {group.icon}
                </span>
                <span className="flex-1 truncate">{t(group.label)}</span>
                <ChevronDown
                  aria-hidden
                  size={14}
                  className={`shrink-0 transition-transform ${open ? 'rotate-180' : ''}`}
                />
              </button>
              {open && <ul className="mt-1 flex flex-col gap-1 pl-3">{group.panels.map(entry)}</ul>}
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
