import { render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../../core/boot/App';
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

function screenElement(name: string): Promise<Element> {
  return waitFor(() => {
    const element = document.querySelector(`[data-screen="${name}"]`);
    expect(element).not.toBeNull();
    return element!;
  });
}

beforeEach(() => {
  stubFetch({});
});

describe('route table', () => {
  it.each([
    ['#/', 'home', '商品目录', '#/'],
    ['#/categories', 'categories', '全部分类', '#/categories'],
    ['#/category/chatgpt', 'category', '分类详情', '#/category/chatgpt'],
    ['#/orders/buy/d-12', 'product', '商品详情', '#/orders/buy/d-12'],
    ['#/buy/d-12', 'product', '商品详情', '#/buy/d-12'],
    ['#/orders/search', 'orderSearch', '订单查询', '#/orders/search'],
    ['#/orders/detail?order_id=123&email=a%40b.c', 'orderDetail', '订单详情', null],
    ['#/account', 'account', '我的账户', '#/account'],
    ['#/account/recharge', 'recharge', '余额充值', '#/account/recharge'],
    ['#/account/security', 'security', '密码与安全', '#/account/security'],
    ['#/account/ledger', 'ledger', '余额明细', '#/account/ledger'],
    ['#/download', 'download', '下载客户端', '#/download'],
    ['#/orders', 'orderSearch', '订单查询', '#/orders/search'],
    ['#/recharge', 'recharge', '余额充值', '#/account/recharge'],
    ['#/no/such/page', 'home', '商品目录', '#/no/such/page'],
  ])('%s shows %s', async (hash, name, title, finalHash) => {
    openAt(hash);
    const entries = history.length;
    render(<App />);
    const element = await screenElement(name);
    expect(element.querySelector('h1')?.textContent).toBe(title);
    // Storefront screens render inside the site layout's main area.
    expect(element.closest('main.site-main')).not.toBeNull();
    expect(window.location.hash).toBe(finalHash ?? hash);
    // Redirects replace the entry instead of adding one.
    expect(history.length).toBe(entries);
  });

  it('runs the runtime-configuration request once the storefront layout mounts', async () => {
    const fetchMock = stubFetch({});
    openAt('#/');
    render(<App />);
    await screenElement('home');
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('loads the console on demand, outside the site layout', async () => {
    const fetchMock = stubFetch({});
    openAt('#/admin');
    const { container } = render(<App />);
    const loading = await screen.findByText('加载中…');
    expect(loading.style.padding).toBe('24px');
    expect(document.querySelector('[data-screen="console"]')).toBeNull();

    consoleGate.release();
    const consoleScreen = await screenElement('console');
    expect(consoleScreen.textContent).toContain('管理后台');
    expect(screen.queryByText('加载中…')).toBeNull();
    expect(container.querySelector('main.site-main')).toBeNull();
    // Neither the layout's runtime-configuration request nor its chrome runs in the console.
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
