import type { ReactNode } from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { RpcClient } from '../../core/rpc/client';
import { RpcClientError } from '../../core/rpc/errors';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import {
  CustomerProvider,
  getVisitorId,
  readCustomerToken,
  rememberBuyerEmail,
  useCustomer,
  useCustomerSession,
  writeCustomerToken,
} from '../../core/session';

const TOKEN_KEY = 'lumora:customer:token';

/** A service that knows one account per token; anything else is refused. */
function fakeService(accounts: Record<string, { email: string; balance?: number }>) {
  const unauthorized = () =>
    new RpcClientError('登录已失效', { shape: { data: { code: 'UNAUTHORIZED' } } as never });
  const client = {
    query: vi.fn(async (path: string, input: unknown) => {
      const token = (input as { sessionToken: string }).sessionToken;
      if (path !== 'account.me' || !accounts[token]) throw unauthorized();
      return { ...accounts[token], emailVerified: true, hasPassword: false };
    }),
    mutation: vi.fn(async (_path: string, _input: unknown): Promise<unknown> => {
      throw new Error('service unreachable');
    }),
  } satisfies RpcClient;
  const queryClient = createStorefrontQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <RpcClientProvider client={client} queryClient={queryClient}>
      <CustomerProvider>{children}</CustomerProvider>
    </RpcClientProvider>
  );
  return { client, wrapper, queryClient };
}

describe('customer session', () => {
  it('signs in from the stored token and reads the account', async () => {
    localStorage.setItem(TOKEN_KEY, 'tok-a');
    const { wrapper } = fakeService({ 'tok-a': { email: 'a@example.com', balance: 12.5 } });
    const { result } = renderHook(() => useCustomerSession(), { wrapper });
    expect(result.current.isLoading).toBe(true);
    await waitFor(() => expect(result.current.isLoggedIn).toBe(true));
    expect(result.current).toMatchObject({ email: 'a@example.com', balance: 12.5, token: 'tok-a' });
  });

  it.each<[string, string | null]>([
    ['no token', null],
    ['a token the service refuses', 'stale'],
  ])('%s → signed out, the stored token left alone', async (_name, stored) => {
    if (stored) localStorage.setItem(TOKEN_KEY, stored);
    const { wrapper, client } = fakeService({});
    const { result } = renderHook(() => useCustomerSession(), { wrapper });
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current).toMatchObject({ isLoggedIn: false, balance: 0, email: '' });
    expect(localStorage.getItem(TOKEN_KEY)).toBe(stored);
    // A refused token is asked about once; retrying would not change the answer.
    expect(client.query).toHaveBeenCalledTimes(stored ? 1 : 0);
  });

  it.each<[string, () => RpcClientError, boolean]>([
    [
      'a refusal (expired or revoked) shows the customer signed out',
      () =>
        new RpcClientError('登录已失效', {
          shape: { code: -32001, data: { code: 'UNAUTHORIZED' } },
        }),
      false,
    ],
    [
      'a network failure keeps the customer signed in',
      () => new RpcClientError('Failed to fetch', { cause: new TypeError('Failed to fetch') }),
      true,
    ],
  ])('after a good answer, %s', async (_name, failure, stays) => {
    localStorage.setItem(TOKEN_KEY, 'tok-a');
    const { wrapper, client, queryClient } = fakeService({
      'tok-a': { email: 'a@example.com', balance: 12.5 },
    });
    const { result } = renderHook(() => useCustomerSession(), { wrapper });
    await waitFor(() => expect(result.current.isLoggedIn).toBe(true));
    client.query.mockRejectedValue(failure());
    act(() => result.current.refetch());
    const me = ['account', 'me', { input: { sessionToken: 'tok-a' }, type: 'query' }];
    await waitFor(() => expect(queryClient.getQueryState(me)?.status).toBe('error'));

    const kept = { isLoggedIn: true, email: 'a@example.com', balance: 12.5, token: 'tok-a' };
    const ended = { isLoggedIn: false, email: '', balance: 0 };
    await waitFor(() => expect(result.current).toMatchObject(stays ? kept : ended));
    // Like any refused token, it stays stored until the next sign-in or logout.
    expect(localStorage.getItem(TOKEN_KEY)).toBe('tok-a');
  });

  it.each<[string, (token: string) => void]>([
    ['writeCustomerToken in this window', (token) => writeCustomerToken(token)],
    [
      'a storage event from another window',
      (token) => {
        localStorage.setItem(TOKEN_KEY, token);
        window.dispatchEvent(new StorageEvent('storage', { key: TOKEN_KEY, newValue: token }));
      },
    ],
  ])('follows %s', async (_name, signIn) => {
    const { wrapper } = fakeService({ 'tok-b': { email: 'b@example.com', balance: 3 } });
    const { result } = renderHook(() => useCustomerSession(), { wrapper });
    expect(result.current.isLoggedIn).toBe(false);
    act(() => signIn('tok-b'));
    await waitFor(() => expect(result.current.email).toBe('b@example.com'));
    expect(result.current.balance).toBe(3);
  });

  it('ignores storage events for other keys', async () => {
    localStorage.setItem(TOKEN_KEY, 'tok-a');
    const { wrapper } = fakeService({ 'tok-a': { email: 'a@example.com' } });
    const { result } = renderHook(() => useCustomerSession(), { wrapper });
    await waitFor(() => expect(result.current.isLoggedIn).toBe(true));
    localStorage.removeItem(TOKEN_KEY);
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: 'lumora:locale', newValue: 'en' }));
    });
    expect(result.current.token).toBe('tok-a');
  });

  it('logs out locally even when the service call fails, telling the service once', async () => {
    localStorage.setItem(TOKEN_KEY, 'tok-a');
    const { wrapper, client } = fakeService({ 'tok-a': { email: 'a@example.com' } });
    const { result } = renderHook(() => useCustomerSession(), { wrapper });
    await waitFor(() => expect(result.current.isLoggedIn).toBe(true));
    act(() => result.current.logout());
    expect(result.current.isLoggedIn).toBe(false);
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    await waitFor(() => expect(client.mutation).toHaveBeenCalledTimes(1));
    expect(client.mutation).toHaveBeenCalledWith('account.logout', { sessionToken: 'tok-a' });
  });

  it('refuses to work outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useCustomer())).toThrow(
      'useCustomer 必须在 CustomerProvider 内使用',
    );
  });
});

describe('stored identity', () => {
  it('writeCustomerToken stores or removes the key and announces the change', () => {
    const heard = vi.fn();
    window.addEventListener('lumora:customer:changed', heard);
    writeCustomerToken('t1');
    expect(readCustomerToken()).toBe('t1');
    writeCustomerToken('');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    expect(readCustomerToken()).toBe('');
    expect(heard).toHaveBeenCalledTimes(2);
    window.removeEventListener('lumora:customer:changed', heard);
  });

  it('keeps one visitor id per installation and makes a new one once it is deleted', () => {
    const first = getVisitorId();
    expect(first).toMatch(/^[0-9a-f-]{36}$/);
    expect(getVisitorId()).toBe(first);
    localStorage.removeItem('lumora:visitorId');
    expect(getVisitorId()).not.toBe(first);
  });

  it('falls back to a time-based id without randomUUID, and to none without storage', () => {
    vi.spyOn(crypto, 'randomUUID').mockImplementation(() => {
      throw new Error('unavailable');
    });
    expect(getVisitorId()).toMatch(/^v-\d+-[0-9a-z]{1,8}$/);
    // A web view without storage: every access throws.
    vi.stubGlobal('localStorage', undefined);
    expect(getVisitorId()).toBe('');
    vi.unstubAllGlobals();
  });

  it.each<[string, string | null]>([
    ['buyer@example.com', 'buyer@example.com'],
    ['First.Last+tag@mail.example.CO', 'First.Last+tag@mail.example.CO'],
    ['', null],
    ['no-at-sign.example.com', null],
    ['a@b.toolong', null],
    ['a b@example.com', null],
  ])('rememberBuyerEmail(%j) keeps %j', (typed, kept) => {
    rememberBuyerEmail(typed);
    expect(localStorage.getItem('lumora:user:email')).toBe(kept);
  });
});
