import { useEffect, useState } from 'react';
import { ADMIN_PANEL_EVENT } from '../routes/AdminRouteProvider';
import { INITIAL_PANEL, isPanelId, type PanelId } from '../routes/panels';

/**
 * The panel the console shows, as seen from outside it: starts on the first panel and follows
 * every panel change the console announces.
 */
export function useHighlightedPanel(): [PanelId, (panel: PanelId) => void] {
  const [panel, setPanel] = useState<PanelId>(INITIAL_PANEL);
  useEffect(() => {
    const onPanel = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (isPanelId(detail)) setPanel(detail);
    };
    window.addEventListener(ADMIN_PANEL_EVENT, onPanel);
    return () => window.removeEventListener(ADMIN_PANEL_EVENT, onPanel);
  }, []);
  return [panel, setPanel];
}
