import { Tooltip } from 'radix-ui';
import { useEffect, useState } from 'react';
import { useRoutePath } from '../nav';
import { usePlatform } from '../platform';
import { useDesktopChromeSlots } from './DesktopChromeSlots';
import { DownloadStrip } from './DownloadStrip';
import { sidebarWidth } from './routeRules';
import { Sidebar } from './Sidebar';
import { TitleBar } from './TitleBar';

export const SIDEBAR_WIDTH_VAR = '--desktop-sidebar-w';

/**
 * Title bar and sidebar of the desktop shell. The collapsed state lives only in memory and
 * starts expanded; the console mounts its own instance, so it does not carry over.
 */
export function DesktopChrome() {
  const { isDesktopApp, os } = usePlatform();
  const path = useRoutePath();
  const { adminSignedIn } = useDesktopChromeSlots();
  const [collapsed, setCollapsed] = useState(false);
  const width = sidebarWidth(path, adminSignedIn, collapsed);

  // The page's padding follows the sidebar through this variable.
  useEffect(() => {
    if (!isDesktopApp) return;
    document.documentElement.style.setProperty(SIDEBAR_WIDTH_VAR, `${width}px`);
  }, [isDesktopApp, width]);

  if (!isDesktopApp) return null;
  return (
    <Tooltip.Provider delayDuration={300}>
      <DownloadStrip />
      <TitleBar
        isMac={os === 'macos'}
        collapsed={collapsed}
        onToggleCollapsed={() => setCollapsed((was) => !was)}
      />
      {width > 0 && <Sidebar path={path} collapsed={collapsed} width={width} />}
    </Tooltip.Provider>
  );
}
