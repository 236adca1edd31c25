import { describe, expect, it } from 'vitest';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { adminFetch, ForeignAddressError } from '../../admin/rpc/adminFetch';
import { stubFetch } from './helpers';

describe('adminFetch', () => {
  it.each([
    'https://evil.example/api/admin/orders',
    'http://127.0.0.1:9/api/admin/orders',
    'HTTPS://EVIL.EXAMPLE/api/x',
    '//evil.example/api/admin/orders',
    '/\\evil.example/api/x',
    '/api\\..\\..\\evil',
    'javascript:alert(1)',
    'api/admin/orders',
    '/rpc/orders.adminOrderList',
    '',
  ])('refuses %j and sends nothing', async (path) => {
    localStorage.setItem('lumora:admin:token', 'tok-secret');
    const fetchMock = stubFetch({});
    await expect(adminFetch(path)).rejects.toBeInstanceOf(ForeignAddressError);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('sends the service path with the token, the caller headers and options, and hands back the raw answer', async () => {
    localStorage.setItem('lumora:admin:token', 'tok-secret');
    const fetchMock = stubFetch({ rows: [] }, 202);
    const response = await adminFetch('/api/admin/reconcile/export?from=2026-01-01', {
      method: 'POST',
      headers: { 'content-type': 'text/csv', authorization: 'Bearer forged' },
      body: 'a,b',
    });
    expect(response.status).toBe(202);
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(url).toBe(serviceUrl('/api/admin/reconcile/export?from=2026-01-01'));
    expect(init?.method).toBe('POST');
    expect(init?.body).toBe('a,b');
    const headers = new Headers(init?.headers);
    expect(headers.get('authorization')).toBe('Bearer tok-secret');
    expect(headers.get('content-type')).toBe('text/csv');
  });

  it('leaves the header out when signed out', async () => {
    const fetchMock = stubFetch({});
    await adminFetch('/api/admin/orders');
    expect(new Headers(fetchMock.mock.calls[0]![1]?.headers).has('authorization')).toBe(false);
  });
});
