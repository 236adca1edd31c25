import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { createAdminRpcClient } from '../../admin/rpc/adminClient';
import { adminFetch } from '../../admin/rpc/adminFetch';
import { useAdminSession } from '../../admin/session/AdminSessionProvider';
import { renderAdmin, signedInAs } from './adminHarness';
import { stubFetch } from './helpers';
import { ENDPOINT, fail, fakeTransformer, ok, scriptedFetch } from './rpcFakes';

function SessionButtons() {
  const { adoptSession, logout } = useAdminSession();
  return (
    <>
      <button type="button" onClick={() => adoptSession('tok-new', 'new@shop.example')}>
        adopt
      </button>
      <button type="button" onClick={logout}>
        logout
      </button>
    </>
  );
}

const stored = () => [
  localStorage.getItem('lumora:admin:token'),
  localStorage.getItem('lumora:admin:email'),
];

describe('admin session', () => {
  it('starts from the stored token and e-mail, and signed out without them', async () => {
    signedInAs('tok-kept', 'kept@shop.example');
    const first = await renderAdmin(null);
    expect(first.session()).toBe('in|tok-kept|kept@shop.example');
    first.unmount();
    localStorage.removeItem('lumora:admin:token');
    const second = await renderAdmin(null);
    expect(second.session()).toBe('out||kept@shop.example');
  });

  it('stores an adopted session under both keys', async () => {
    const view = await renderAdmin(<SessionButtons />);
    fireEvent.click(screen.getByText('adopt'));
    expect(view.session()).toBe('in|tok-new|new@shop.example');
    expect(stored()).toEqual(['tok-new', 'new@shop.example']);
  });

  it('signs out: revokes the token on the service, forgets it and empties the cache', async () => {
    signedInAs('tok-old', 'old@shop.example');
    const fetchMock = stubFetch({ ok: true });
    const view = await renderAdmin(<SessionButtons />);
    view.queryClient.setQueryData(['orders', 'adminOrderList'], { rows: [1] });
    fireEvent.click(screen.getByText('logout'));
    expect(view.session()).toBe('out||');
    expect(stored()).toEqual([null, null]);
    expect(view.queryClient.getQueryCache().getAll()).toHaveLength(0);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(String(url)).toBe(serviceUrl('/api/admin/logout'));
    expect(init?.method).toBe('POST');
    expect(new Headers(init?.headers).get('authorization')).toBe('Bearer tok-old');
  });

  it('signs out even when the revocation fails', async () => {
    signedInAs();
    stubFetch(new Error('offline'));
    const view = await renderAdmin(<SessionButtons />);
    fireEvent.click(screen.getByText('logout'));
    await act(async () => {});
    expect(view.session()).toBe('out||');
  });
});

describe('any unauthorised answer signs the console out', () => {
  const rpcCall = (code: string) => async () => {
    const { fetch } = scriptedFetch(() => [
      fail({ code: -32001, message: '未登录', data: { code } }),
    ]);
    const client = createAdminRpcClient({ url: ENDPOINT, transformer: fakeTransformer, fetch });
    await client.query('orders.onlinePresence', undefined).catch(() => {});
  };
  const plainCall = (status: number) => async () => {
    stubFetch({ error: 'no' }, status);
    await adminFetch('/api/admin/orders/export');
  };

  it.each([
    ['an RPC call refused as UNAUTHORIZED', rpcCall('UNAUTHORIZED'), true],
    ['an RPC call refused as FORBIDDEN', rpcCall('FORBIDDEN'), false],
    ['an RPC call that finds nothing', rpcCall('NOT_FOUND'), false],
    ['a plain call answered 401', plainCall(401), true],
    ['a plain call answered 403', plainCall(403), false],
    ['a plain call answered 500', plainCall(500), false],
  ])('%s', async (_name, call, signsOut) => {
    signedInAs('tok-live', 'live@shop.example');
    const view = await renderAdmin(null);
    view.queryClient.setQueryData(['orders', 'salesDashboard'], { overview: {} });
    await act(call);
    if (signsOut) {
      await waitFor(() => expect(view.session()).toBe('out||'));
      expect(stored()).toEqual([null, null]);
      expect(view.queryClient.getQueryCache().getAll()).toHaveLength(0);
    } else {
      expect(view.session()).toBe('in|tok-live|live@shop.example');
      expect(stored()).toEqual(['tok-live', 'live@shop.example']);
    }
  });
});

describe('console RPC client', () => {
  it('reads the token from storage for each request and leaves the header out without one', async () => {
    const { fetch, requests } = scriptedFetch(() => [ok(null)]);
    const client = createAdminRpcClient({ url: ENDPOINT, transformer: fakeTransformer, fetch });
    const call = () => client.query('orders.onlinePresence', undefined);
    localStorage.setItem('lumora:admin:token', 'tok-1');
    await call();
    localStorage.setItem('lumora:admin:token', 'tok-2');
    await call();
    localStorage.removeItem('lumora:admin:token');
    await call();
    expect(requests.map((r) => r.headers.authorization)).toEqual([
      'Bearer tok-1',
      'Bearer tok-2',
      undefined,
    ]);
    expect(requests.every((r) => r.url.origin === new URL(ENDPOINT).origin)).toBe(true);
  });
});
