import { render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DEFAULT_PLATFORM,
  detectPlatform,
  isNativeShell,
  usePlatform,
  type PlatformRecord,
  type PlatformWindow,
} from '../../core/platform';

const MAC =
  'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)';
const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/124.0';
const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15';
const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/124.0';
const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/124.0';
const HOST = `${MAC} LumoraApp/1.0 (desktop; macos)`;

interface FakeOptions {
  ua?: string;
  touch?: number;
  standaloneQuery?: boolean;
  navStandalone?: boolean;
  extra?: Partial<PlatformWindow>;
}

function fakeWindow({ ua, touch = 0, standaloneQuery = false, navStandalone, extra }: FakeOptions) {
  return {
    navigator: { userAgent: ua, maxTouchPoints: touch, standalone: navStandalone },
    matchMedia: (query: string) => ({
      matches: query === '(display-mode: standalone)' && standaloneQuery,
    }),
    ...extra,
  } satisfies PlatformWindow;
}

function record(
  os: PlatformRecord['os'],
  shell: PlatformRecord['shell'],
  flags: Partial<Omit<PlatformRecord, 'os' | 'shell'>> = {},
): PlatformRecord {
  return {
    os,
    shell,
    isNativeApp: false,
    isMobileApp: false,
    isDesktopApp: false,
    isStandalone: false,
    ...flags,
  };
}

const desktopApp = { isNativeApp: true, isDesktopApp: true, isStandalone: true };
const mobileApp = { isNativeApp: true, isMobileApp: true, isStandalone: true };

describe('detectPlatform', () => {
  it.each<[string, PlatformWindow | undefined, PlatformRecord]>([
    ['plain Mac browser', fakeWindow({ ua: MAC }), record('macos', 'browser')],
    ['plain Windows browser', fakeWindow({ ua: WINDOWS }), record('windows', 'browser')],
    ['plain Linux browser', fakeWindow({ ua: LINUX }), record('web', 'browser')],
    [
      'desktop host with hostBridge',
      fakeWindow({ ua: HOST, extra: { hostBridge: {} } }),
      record('macos', 'desktopShell', desktopApp),
    ],
    [
      'hostInternals alone marks the desktop host',
      fakeWindow({ ua: WINDOWS, extra: { hostInternals: {} } }),
      record('windows', 'desktopShell', desktopApp),
    ],
    [
      'LumoraApp token on an iPhone without a bridge',
      fakeWindow({ ua: `${IPHONE} LumoraApp/1.0` }),
      record('ios', 'mobileShell', mobileApp),
    ],
    [
      'LumoraApp token on Windows without a bridge',
      fakeWindow({ ua: `${WINDOWS} LumoraApp/1.0` }),
      record('windows', 'desktopShell', desktopApp),
    ],
    [
      'mobileBridge.isNativePlatform',
      fakeWindow({ ua: ANDROID, extra: { mobileBridge: { isNativePlatform: () => true } } }),
      record('android', 'mobileShell', mobileApp),
    ],
    [
      'mobile shell page scheme in the user agent',
      fakeWindow({ ua: `${ANDROID} lumora-app://localhost` }),
      record('android', 'mobileShell', mobileApp),
    ],
    [
      'a throwing mobileBridge is no shell',
      fakeWindow({
        ua: ANDROID,
        extra: {
          mobileBridge: {
            isNativePlatform: () => {
              throw new Error('not here');
            },
          },
        },
      }),
      record('android', 'browser'),
    ],
    [
      'Mac user agent with touch points is an iPad',
      fakeWindow({ ua: MAC, touch: 5 }),
      record('ios', 'browser'),
    ],
    [
      'Mac user agent with one touch point',
      fakeWindow({ ua: MAC, touch: 1 }),
      record('macos', 'browser'),
    ],
    [
      'standalone display mode',
      fakeWindow({ ua: MAC, standaloneQuery: true }),
      record('macos', 'pwa', { isStandalone: true }),
    ],
    [
      'navigator.standalone on iOS',
      fakeWindow({ ua: IPHONE, navStandalone: true }),
      record('ios', 'pwa', { isStandalone: true }),
    ],
    ['no user agent at all', fakeWindow({}), record('web', 'browser')],
    ['no navigator', {}, record('web', 'browser')],
    ['no window', undefined, record('web', 'browser')],
  ])('%s', (_name, win, expected) => {
    expect(detectPlatform(win)).toEqual(expected);
  });

  it('reads the real window when called without an argument', () => {
    vi.stubGlobal('hostBridge', {});
    expect(detectPlatform()).toMatchObject({ shell: 'desktopShell', isDesktopApp: true });
  });
});

describe('usePlatform', () => {
  it('renders the default record first and the detected one after mount', () => {
    vi.stubGlobal('hostBridge', {});
    const seen: PlatformRecord[] = [];
    function Probe() {
      seen.push(usePlatform());
      return null;
    }
    render(<Probe />);
    expect(seen[0]).toEqual(DEFAULT_PLATFORM);
    expect(seen.at(-1)).toMatchObject({ shell: 'desktopShell', isDesktopApp: true });
  });
});

describe('isNativeShell', () => {
  afterEach(() => document.documentElement.removeAttribute('data-app-shell'));

  it.each<[string | null, boolean, boolean]>([
    ['desktopShell', false, true],
    ['mobileShell', false, true],
    ['browser', false, false],
    ['pwa', false, false],
    [null, false, false],
    // The attribute is only a shortcut; a bridge that appeared later still counts.
    ['browser', true, true],
    [null, true, true],
  ])('root shell %s, bridge present %s → %s', (shell, bridge, expected) => {
    if (shell) document.documentElement.setAttribute('data-app-shell', shell);
    if (bridge) vi.stubGlobal('hostBridge', {});
    expect(isNativeShell()).toBe(expected);
  });
});

describe('root attributes at module load', () => {
  it.each<[string, Record<string, unknown>, Record<string, string | null>]>([
    [
      'plain browser',
      {},
      {
        'data-platform': 'web',
        'data-app-shell': 'browser',
        'data-native-app': null,
        'data-standalone': null,
      },
    ],
    [
      'desktop host',
      { hostBridge: {} },
      { 'data-app-shell': 'desktopShell', 'data-native-app': '1', 'data-standalone': '1' },
    ],
  ])('%s', async (_name, globals, expected) => {
    const root = document.documentElement;
    for (const name of Object.keys(expected)) root.removeAttribute(name);
    for (const [name, value] of Object.entries(globals)) vi.stubGlobal(name, value);
    vi.resetModules();
    await import('../../core/platform');
    for (const [name, value] of Object.entries(expected)) {
      expect(root.getAttribute(name), name).toBe(value);
    }
  });
});
