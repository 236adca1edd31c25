import { act, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { vi } from 'vitest';
import {
  DesktopChromeSlotsProvider,
  type DesktopChromeSlots,
} from '../../core/chrome/DesktopChromeSlots';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { RpcClient } from '../../core/rpc/client';
import { RpcClientError } from '../../core/rpc/errors';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import { CustomerProvider } from '../../core/session';
import { ThemeProvider } from '../../core/theme/ThemeProvider';

export const MAC_UA = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15';
export const WINDOWS_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36';
export const IPHONE_UA =
  'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15';

/** Inside the desktop host: a bridge object on the window and the system's user agent. */
export function stubDesktopHost(ua: string = MAC_UA, bridge: Record<string, unknown> = {}) {
  vi.stubGlobal('hostBridge', bridge);
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ua);
}

/** Inside the mobile shell, with whatever plug-ins the test hands in. */
export function stubMobileShell(plugins: Record<string, unknown> = {}) {
  vi.stubGlobal('mobileBridge', { isNativePlatform: () => true, Plugins: plugins });
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(IPHONE_UA);
}

// Texts of the tables the chrome reads, the same in every language: the tests assert on
// these words, not on the shipped tables.
const TABLE = {
  nav: {
    appTabs: {
      home: 'Home',
      categories: 'Categories',
      orders: 'Orders',
      account: 'Account',
      recharge: 'Top up',
      support: 'Support',
    },
    pullToAdmin: 'Pull for console',
    releaseToAdmin: 'Release for console',
  },
  appHeader: {
    account: 'My account',
    recharge: 'Recharge',
    ledger: 'Ledger',
    security: 'Security',
    categories: 'All categories',
    buy: 'Buy',
    orderDetail: 'Order detail',
    orders: 'My orders',
    download: 'Download',
    login: 'Log in',
    back: 'Back',
    settings: 'Settings',
  },
  account: {
    login: 'Sign in',
    title: 'Account',
    recharge: 'Add funds',
    ledger: 'Balance history',
    myOrders: 'My orders',
    security: 'Password',
    logout: 'Sign out',
  },
  appUpdate: {
    title: 'App update',
    installNow: 'Update now',
    installing: 'Downloading update…',
  },
};

const loaders: TableLoaders = {
  zh: async () => ({ default: TABLE }),
  en: async () => ({ default: TABLE }),
  ja: async () => ({ default: TABLE }),
  ko: async () => ({ default: TABLE }),
};

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{location.pathname}</div>;
}

export interface ChromeOptions {
  path?: string;
  locale?: Locale;
  /** Signed in with this account; signed out when absent. */
  account?: { email: string; balance: number };
  slots?: DesktopChromeSlots;
}

/** A service that knows the one signed-in account, if any, and accepts every mutation. */
function fakeService(account: ChromeOptions['account']) {
  return {
    query: vi.fn(async (path: string) => {
      if (path === 'account.me' && account) {
        return { ...account, emailVerified: true, hasPassword: true };
      }
      throw new RpcClientError('未登录', { shape: { data: { code: 'UNAUTHORIZED' } } as never });
    }),
    mutation: vi.fn(async (_path: string, _input: unknown): Promise<unknown> => null),
  } satisfies RpcClient;
}

/**
 * Renders chrome pieces inside the page's providers at a route, and waits until the first
 * message table has loaded (before that nothing at all renders).
 */
export async function renderChrome(ui: ReactNode, options: ChromeOptions = {}) {
  const { path = '/', locale = 'zh', account, slots = { adminSignedIn: false } } = options;
  localStorage.setItem('lumora:locale', locale);
  if (account) localStorage.setItem('lumora:customer:token', 'tok-chrome');
  const service = fakeService(account);
  const view = render(
    <RpcClientProvider client={service} queryClient={createStorefrontQueryClient()}>
      <LocaleProvider loaders={loaders} builtin={{ zh: {}, en: {} }}>
        <CustomerProvider>
          <ThemeProvider>
            <MemoryRouter initialEntries={[path]}>
              <DesktopChromeSlotsProvider value={slots}>{ui}</DesktopChromeSlotsProvider>
              <LocationProbe />
            </MemoryRouter>
          </ThemeProvider>
        </CustomerProvider>
      </LocaleProvider>
    </RpcClientProvider>,
  );
  const probe = await screen.findByTestId('location');
  // The platform record arrives in an effect after the first commit; let it land.
  await act(async () => {});
  return { ...view, service, location: () => probe.textContent };
}

export const sidebarWidthVar = () =>
  document.documentElement.style.getPropertyValue('--desktop-sidebar-w');
