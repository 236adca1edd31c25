import type { QueryClient } from '@tanstack/react-query';
import { act, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { vi } from 'vitest';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { RpcClient } from '../../core/rpc/client';
import type { AccountMe } from '../../core/rpc/contract/account';
import { RpcClientError } from '../../core/rpc/errors';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import { CustomerProvider } from '../../core/session';
import en from '../../locales/en';

/** The English texts; every language loads them here, so the locale only changes the mail. */
export const T = en.account;

const loaders: TableLoaders = {
  zh: async () => ({ default: en }),
  en: async () => ({ default: en }),
  ja: async () => ({ default: en }),
  ko: async () => ({ default: en }),
};

export const TOKEN_KEY = 'lumora:customer:token';

export const unauthorized = () =>
  new RpcClientError('Session expired', {
    shape: { code: -32001, data: { code: 'UNAUTHORIZED' } },
  });

type Handler = (input: Record<string, unknown>) => unknown;

export interface FakeAccountService {
  /** The account behind each token; other tokens are refused. */
  accounts?: Record<string, Partial<AccountMe>>;
  /** Answers of mutations by path; an Error is thrown. Unlisted ones answer as below. */
  mutations?: Record<string, Handler>;
}

const DEFAULT_MUTATIONS: Record<string, Handler> = {
  'account.requestLoginCode': ({ email }) => ({ email }),
  'account.requestPasswordReset': ({ email }) => ({ email }),
  'account.verifyLoginCode': ({ email }) => ({ token: 'tok-new', email }),
  'account.loginWithPassword': ({ email }) => ({ token: 'tok-new', email }),
  'account.resetPassword': ({ email }) => ({ token: 'tok-new', email }),
};

/** A service that knows a few accounts; every call is recorded by path and input. */
export function fakeAccountService(options: FakeAccountService = {}) {
  const accounts = options.accounts ?? {};
  const query = vi.fn(async (path: string, input: unknown): Promise<unknown> => {
    if (path === 'customerService.poll') return { messages: [], status: 'ai' };
    if (path !== 'account.me') throw new Error(`unexpected query ${path}`);
    const account = accounts[(input as { sessionToken: string }).sessionToken];
    if (!account) throw unauthorized();
    return {
      email: 'a@example.com',
      balance: 0,
      emailVerified: true,
      hasPassword: false,
      ...account,
    };
  });
  const mutation = vi.fn(async (path: string, input: unknown): Promise<unknown> => {
    const handler = options.mutations?.[path] ?? DEFAULT_MUTATIONS[path];
    const answer = handler ? handler(input as Record<string, unknown>) : null;
    if (answer instanceof Error) throw answer;
    return answer;
  });
  const client = { query, mutation } satisfies RpcClient;
  /** The inputs of the calls of `path`, in order. */
  const calls = (path: string) =>
    [...query.mock.calls, ...mutation.mock.calls].filter(([p]) => p === path).map(([, i]) => i);
  const mutationPaths = () => mutation.mock.calls.map(([path]) => path);
  return { client, accounts, calls, mutationPaths };
}

export type AccountService = ReturnType<typeof fakeAccountService>;

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{location.pathname}</div>;
}

export interface RenderOptions {
  service?: AccountService;
  /** Stored before the first render: the session starts with it. */
  token?: string;
  locale?: Locale;
  path?: string;
  queryClient?: QueryClient;
}

/** Renders `ui` inside the page's providers and waits until the texts have loaded. */
export async function renderAccount(ui: ReactNode, options: RenderOptions = {}) {
  const { service = fakeAccountService(), token, locale = 'en', path = '/account' } = options;
  const queryClient = options.queryClient ?? createStorefrontQueryClient();
  localStorage.setItem('lumora:locale', locale);
  if (token) localStorage.setItem(TOKEN_KEY, token);
  const view = render(
    <RpcClientProvider client={service.client} queryClient={queryClient}>
      <LocaleProvider loaders={loaders}>
        <CustomerProvider>
          <MemoryRouter initialEntries={[path]}>
            {ui}
            <LocationProbe />
          </MemoryRouter>
        </CustomerProvider>
      </LocaleProvider>
    </RpcClientProvider>,
  );
  // Under fake timers findBy would wait on frozen clocks: let the table's promise settle.
  await act(async () => {});
  screen.getByTestId('location');
  // The platform record arrives in an effect after the first commit; let it land.
  await act(async () => {});
  return {
    ...view,
    service,
    queryClient,
    location: () => screen.getByTestId('location').textContent,
  };
}

/** Lets answers and the cache's zero-delay notifications through while the clocks are fake. */
export async function settle() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}
