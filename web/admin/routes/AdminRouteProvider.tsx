import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from 'react';
import { INITIAL_PANEL, isPanelId, type PanelId } from './panels';

/** Dispatched on every panel change, with the panel id as `detail`. */
export const ADMIN_PANEL_EVENT = 'lumora:admin-panel';
/** Listened to: switches to the panel named in `detail` when it is one of the console's. */
export const ADMIN_GOTO_PANEL_EVENT = 'lumora:admin-goto-panel';

/** A request from one panel to open the categories panel on a category. */
export interface CategoryFocus {
  categoryCode: string;
  [detail: string]: unknown;
}

interface RouteState {
  panel: PanelId;
  tab: string | null;
  categoryFocus: CategoryFocus | null;
}

interface AdminRoute extends RouteState {
  setPanel: (panel: PanelId) => void;
  /** null stands for the panel's default tab. */
  setTab: (tab: string | null) => void;
  focusCategory: (focus: CategoryFocus) => void;
  clearCategoryFocus: () => void;
}

const AdminRouteContext = createContext<AdminRoute | null>(null);

function announce(panel: PanelId): void {
  window.dispatchEvent(new CustomEvent(ADMIN_PANEL_EVENT, { detail: panel }));
}

/** Which panel and tab the console shows. It lives in memory only and resets on sign-out. */
export function AdminRouteProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<RouteState>({
    panel: INITIAL_PANEL,
    tab: null,
    categoryFocus: null,
  });

  const setPanel = useCallback((panel: PanelId) => {
    setState((was) =>
      was.panel === panel && was.tab === null ? was : { ...was, panel, tab: null },
    );
    announce(panel);
  }, []);

  const setTab = useCallback((tab: string | null) => {
    setState((was) => (was.tab === tab ? was : { ...was, tab }));
  }, []);

  const focusCategory = useCallback((focus: CategoryFocus) => {
    setState((was) => ({ ...was, categoryFocus: focus, panel: 'categories', tab: null }));
    announce('categories');
  }, []);

  const clearCategoryFocus = useCallback(() => {
    setState((was) => (was.categoryFocus === null ? was : { ...was, categoryFocus: null }));
  }, []);

  useEffect(() => {
    const onGoto = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (isPanelId(detail)) setPanel(detail);
    };
    window.addEventListener(ADMIN_GOTO_PANEL_EVENT, onGoto);
    return () => window.removeEventListener(ADMIN_GOTO_PANEL_EVENT, onGoto);
  }, [setPanel]);

  const value = useMemo<AdminRoute>(
    () => ({ ...state, setPanel, setTab, focusCategory, clearCategoryFocus }),
    [state, setPanel, setTab, focusCategory, clearCategoryFocus],
  );
  return <AdminRouteContext.Provider value={value}>{children}</AdminRouteContext.Provider>;
}

function useAdminRoute(hook: string): AdminRoute {
  const value = useContext(AdminRouteContext);
  if (!value) throw new Error(`${hook} 必须在 AdminRouteProvider 内使用`);
  return value;
}

export function useAdminPanel(): { panel: PanelId; setPanel: (panel: PanelId) => void } {
  const { panel, setPanel } = useAdminRoute('useAdminPanel');
  return { panel, setPanel };
}

/**
 * The sub-tab of one panel: the stored tab while that panel shows it and it is allowed, else the
 * default. Choosing the default stores nothing, so the panel's default may change later.
 */
export function useAdminTab(
  panelId: PanelId,
  allowed: readonly string[],
  defaultKey: string,
): { selectedKey: string; setTab: (key: string) => void } {
  const { panel, tab, setTab: storeTab } = useAdminRoute('useAdminTab');
  const selectedKey = panel === panelId && tab !== null && allowed.includes(tab) ? tab : defaultKey;
  const setTab = useCallback(
    (key: string) => {
      if (!allowed.includes(key)) return;
      // The default is kept as "no tab chosen".
      storeTab(key === defaultKey ? null : key);
    },
    [allowed, defaultKey, storeTab],
  );
  return { selectedKey, setTab };
}

export function useAdminCategoryFocus(): {
  categoryFocus: CategoryFocus | null;
  focusCategory: (focus: CategoryFocus) => void;
  clearCategoryFocus: () => void;
} {
  const { categoryFocus, focusCategory, clearCategoryFocus } =
    useAdminRoute('useAdminCategoryFocus');
  return { categoryFocus, focusCategory, clearCategoryFocus };
}
