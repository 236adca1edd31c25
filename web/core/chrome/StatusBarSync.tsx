import { useEffect } from 'react';
import { usePlatform } from '../platform';
import { useTheme } from '../theme/ThemeProvider';

interface StatusBarPlugin {
  setOverlaysWebView?: (options: { overlay: boolean }) => unknown;
  setStyle?: (options: { style: 'DARK' | 'LIGHT' }) => unknown;
}

function statusBar(): StatusBarPlugin | undefined {
  const bridge = (window as unknown as { mobileBridge?: { Plugins?: Record<string, unknown> } })
    .mobileBridge;
  return bridge?.Plugins?.StatusBar as StatusBarPlugin | undefined;
}

/** Calls a plug-in method; a missing plug-in or a failure costs only the status-bar colour. */
function attempt(call: () => unknown): void {
  try {
    Promise.resolve(call()).catch(() => {});
  } catch {
    // ignored on purpose
  }
}

/** Keeps the phone's status bar over the page and legible on the current theme. */
export function StatusBarSync() {
  const { isMobileApp } = usePlatform();
  const { resolvedTheme } = useTheme();
  useEffect(() => {
    if (!isMobileApp || !resolvedTheme) return;
    const plugin = statusBar();
    if (!plugin) return;
    attempt(() => plugin.setOverlaysWebView?.({ overlay: true }));
    attempt(() => plugin.setStyle?.({ style: resolvedTheme === 'dark' ? 'DARK' : 'LIGHT' }));
  }, [isMobileApp, resolvedTheme]);
  return null;
}
