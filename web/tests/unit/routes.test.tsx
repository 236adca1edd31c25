import { render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../../app/App';
import { openAt, stubFetch } from './helpers';

// Holds the console chunk back until a test releases it, so the loading state can be seen.
const consoleGate = vi.hoisted(() => {
  let release!: () => void;
  const opened = new Promise<void>((resolve) => (release = resolve));
  return { opened, release };
});

vi.mock('../../admin/AdminEntry', async (importOriginal) => {
  await consoleGate.opened;
  return importOriginal();
});

// The first visit of a lazily loaded screen transforms its whole chunk, which takes a while when
// the suite runs with every core busy.
function screenElement(name: string): Promise<Element> {
  return waitFor(
    () => {
      const element = document.querySelector(`[data-screen="${name}"]`);
      expect(element).not.toBeNull();
      return element!;
    },
    { timeout: 10000 },
  );
}

beforeEach(() => {
  stubFetch({});
});

describe('route table', () => {
  it.each([
    ['#/', 'home', '#/'],
    ['#/categories', 'categories', '#/categories'],
    ['#/category/chatgpt', 'category', '#/category/chatgpt'],
    ['#/orders/buy/d-12', 'product', '#/orders/buy/d-12'],
    ['#/buy/d-12', 'product', '#/buy/d-12'],
    ['#/orders/search', 'orderSearch', '#/orders/search'],
    ['#/orders/detail?order_id=123&email=a%40b.c', 'orderDetail', null],
    ['#/account', 'account', '#/account'],
    ['#/account/recharge', 'recharge', '#/account/recharge'],
    ['#/account/security', 'security', '#/account/security'],
    ['#/account/ledger', 'ledger', '#/account/ledger'],
    ['#/download', 'download', '#/download'],
    ['#/orders', 'orderSearch', '#/orders/search'],
    ['#/recharge', 'recharge', '#/account/recharge'],
    ['#/no/such/page', 'home', '#/no/such/page'],
  ])('%s shows %s', async (hash, name, finalHash) => {
    openAt(hash);
    const entries = history.length;
    render(<App />);
    const element = await screenElement(name);
    // Storefront screens render inside the site layout's main area.
    expect(element.closest('main.site-main')).not.toBeNull();
    expect(window.location.hash).toBe(finalHash ?? hash);
    // Redirects replace the entry instead of adding one.
    expect(history.length).toBe(entries);
  });

  it('runs the runtime-configuration request and a presence report once the layout mounts', async () => {
    const fetchMock = stubFetch({});
    openAt('#/');
    render(<App />);
    await screenElement('home');
    const urls = () => fetchMock.mock.calls.map(([input]) => String(input));
    await waitFor(() => {
      expect(urls().filter((url) => url.endsWith('/api/public/runtime-config'))).toHaveLength(1);
      expect(urls().filter((url) => url.endsWith('/api/presence'))).toHaveLength(1);
    });
  });

  it('loads the console on demand, outside the site layout', async () => {
    const fetchMock = stubFetch({});
    openAt('#/admin');
    const { container } = render(<App />);
    const loading = await screen.findByText('加载中…');
    expect(loading.style.padding).toBe('24px');
    expect(document.querySelector('[data-screen="admin-login"]')).toBeNull();

    consoleGate.release();
    // Nobody is signed in to the console: it opens on its sign-in.
    const consoleScreen = await screenElement('admin-login');
    expect(consoleScreen.textContent).toContain('万特利 · 后台');
    expect(screen.queryByText('加载中…')).toBeNull();
    expect(container.querySelector('main.site-main')).toBeNull();
    // Neither the layout's runtime-configuration request nor presence runs in the console.
    // (Retries of earlier tests' storefront queries may still reach the RPC address.)
    const plainCalls = fetchMock.mock.calls
      .map(([input]) => String(input))
      .filter((url) => url.includes('/api/'));
    expect(plainCalls).toEqual([]);
  });
});
