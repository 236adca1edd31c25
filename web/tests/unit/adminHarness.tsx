import { act, render, screen } from '@testing-library/react';
import type { QueryClient } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { Tooltip } from 'radix-ui';
import { vi } from 'vitest';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { RpcClient } from '../../core/rpc/client';
import { RpcClientError } from '../../core/rpc/errors';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import { AdminMessagesProvider } from '../../admin/i18n/AdminMessages';
import { createAdminQueryClient } from '../../admin/rpc/adminClient';
import { AdminSessionProvider, useAdminSession } from '../../admin/session/AdminSessionProvider';

const EMPTY: TableLoaders = {
  zh: async () => ({ default: {} }),
  en: async () => ({ default: {} }),
  ja: async () => ({ default: {} }),
  ko: async () => ({ default: {} }),
};

/** A console service whose every call fails the way `answer` says, or answers with it. */
export function fakeAdminClient(answer: (path: string, input: unknown) => unknown = () => null) {
  const call = vi.fn(async (path: string, input: unknown) => {
    const out = answer(path, input);
    if (out instanceof Error) throw out;
    return out;
  });
  return { query: call, mutation: call } satisfies RpcClient;
}

export const rpcFailure = (code: string, message = code) =>
  new RpcClientError(message, { shape: { code: -32000, message, data: { code } } });

/** Shows the session as text, so tests read it the way a user would see a change. */
export function SessionProbe() {
  const { token, email, isLoggedIn } = useAdminSession();
  return <output data-testid="session">{`${isLoggedIn ? 'in' : 'out'}|${token}|${email}`}</output>;
}

function LocationProbe() {
  return <output data-testid="location">{useLocation().pathname}</output>;
}

export interface AdminRenderOptions {
  locale?: Locale;
  path?: string;
  client?: RpcClient;
  queryClient?: QueryClient;
}

/** Renders console pieces inside the console's providers, once the page's texts have loaded. */
export async function renderAdmin(ui: ReactNode, options: AdminRenderOptions = {}) {
  const {
    locale = 'zh',
    path = '/admin',
    client = fakeAdminClient(),
    queryClient = createAdminQueryClient(),
  } = options;
  localStorage.setItem('lumora:locale', locale);
  const view = render(
    <LocaleProvider loaders={EMPTY} builtin={{ zh: {}, en: {} }}>
      <MemoryRouter initialEntries={[path]}>
        <AdminMessagesProvider>
          <AdminSessionProvider queryClient={queryClient}>
            <RpcClientProvider client={client} queryClient={queryClient}>
              {/* The window chrome provides this around the pieces it is handed. */}
              <Tooltip.Provider>{ui}</Tooltip.Provider>
              <SessionProbe />
              <LocationProbe />
            </RpcClientProvider>
          </AdminSessionProvider>
        </AdminMessagesProvider>
      </MemoryRouter>
    </LocaleProvider>,
  );
  await screen.findByTestId('session');
  await act(async () => {});
  return {
    ...view,
    client,
    queryClient,
    session: () => screen.getByTestId('session').textContent,
    location: () => screen.getByTestId('location').textContent,
  };
}

export function signedInAs(token = 'tok-admin', email = 'ops@shop.example') {
  localStorage.setItem('lumora:admin:token', token);
  localStorage.setItem('lumora:admin:email', email);
}
