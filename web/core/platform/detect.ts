export type PlatformOs = 'web' | 'android' | 'ios' | 'windows' | 'macos';
export type PlatformShell = 'browser' | 'pwa' | 'desktopShell' | 'mobileShell';

export interface PlatformRecord {
  os: PlatformOs;
  shell: PlatformShell;
  isNativeApp: boolean;
  isMobileApp: boolean;
  isDesktopApp: boolean;
  isStandalone: boolean;
}

export const DEFAULT_PLATFORM: Readonly<PlatformRecord> = Object.freeze({
  os: 'web',
  shell: 'browser',
  isNativeApp: false,
  isMobileApp: false,
  isDesktopApp: false,
  isStandalone: false,
});

// The mobile shell serves its pages from this scheme and shows it in its user agent.
export const MOBILE_SHELL_SCHEME = 'lumora-app://';

/** The few window members detection looks at; a real `window` satisfies it. */
export interface PlatformWindow {
  navigator?: { userAgent?: string; maxTouchPoints?: number; standalone?: boolean };
  matchMedia?: (query: string) => { matches: boolean };
  hostBridge?: unknown;
  hostInternals?: unknown;
  mobileBridge?: { isNativePlatform?: () => boolean };
}

function currentWindow(): PlatformWindow | undefined {
  return typeof window === 'undefined' ? undefined : (window as unknown as PlatformWindow);
}

function mobileBridgeSaysNative(win: PlatformWindow): boolean {
  try {
    return win.mobileBridge?.isNativePlatform?.() === true;
  } catch {
    return false;
  }
}

function displayStandalone(win: PlatformWindow): boolean {
  try {
    return win.matchMedia?.('(display-mode: standalone)').matches === true;
  } catch {
    return false;
  }
}

function detectOs(ua: string, touchPoints: number): PlatformOs {
  const lower = ua.toLowerCase();
  if (lower.includes('android')) return 'android';
  if (/iphone|ipad|ipod/.test(lower)) return 'ios';
  if (lower.includes('windows')) return 'windows';
  // iPadOS presents itself as a Mac; only the touch points give it away.
  if (lower.includes('macintosh') || lower.includes('mac os x')) {
    return touchPoints > 1 ? 'ios' : 'macos';
  }
  return 'web';
}

export function detectPlatform(win: PlatformWindow | undefined = currentWindow()): PlatformRecord {
  const nav = win?.navigator;
  if (!win || !nav) return { ...DEFAULT_PLATFORM };

  const ua = nav.userAgent ?? '';
  const inMobileShell = mobileBridgeSaysNative(win) || ua.includes(MOBILE_SHELL_SCHEME);
  const inDesktopHost = win.hostBridge != null || win.hostInternals != null;
  const isNativeApp = inMobileShell || inDesktopHost || ua.includes('LumoraApp');
  const standalone = displayStandalone(win) || nav.standalone === true;
  const os = detectOs(ua, nav.maxTouchPoints ?? 0);
  const onPhone = os === 'ios' || os === 'android';

  let shell: PlatformShell;
  if (inMobileShell) shell = 'mobileShell';
  else if (inDesktopHost) shell = 'desktopShell';
  else if (isNativeApp) shell = onPhone ? 'mobileShell' : 'desktopShell';
  else shell = standalone ? 'pwa' : 'browser';

  return {
    os,
    shell,
    isNativeApp,
    isMobileApp: inMobileShell || (isNativeApp && onPhone),
    isDesktopApp: inDesktopHost || (isNativeApp && (os === 'windows' || os === 'macos')),
    isStandalone: standalone || isNativeApp,
  };
}

/** True inside either native shell; prefers what was stamped on the root element at load. */
export function isNativeShell(): boolean {
  if (typeof document === 'undefined') return false;
  const shell = document.documentElement.getAttribute('data-app-shell');
  if (shell === 'desktopShell' || shell === 'mobileShell') return true;
  return detectPlatform().isNativeApp;
}

/** Mirrors the record on the root element so style sheets can key off the shell. */
export function applyPlatformAttributes(
  root: HTMLElement,
  record: PlatformRecord = detectPlatform(),
): void {
  root.setAttribute('data-platform', record.os);
  root.setAttribute('data-app-shell', record.shell);
  if (record.isNativeApp) root.setAttribute('data-native-app', '1');
  else root.removeAttribute('data-native-app');
  if (record.isStandalone) root.setAttribute('data-standalone', '1');
  else root.removeAttribute('data-standalone');
}
