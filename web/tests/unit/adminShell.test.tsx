import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import AdminEntry from '../../admin/AdminEntry';
import { FigureTiles } from '../../admin/mobile/FigureTiles';
import { DesktopAdminNav } from '../../admin/nav/DesktopAdminNav';
import { AdminRouteProvider } from '../../admin/routes/AdminRouteProvider';
import { WebSidebar } from '../../admin/shell/WebSidebar';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import { ThemeProvider } from '../../core/theme/ThemeProvider';
import { fakeAdminClient, renderAdmin, rpcFailure, signedInAs } from './adminHarness';
import { stubFetch } from './helpers';

const EMPTY: TableLoaders = {
  zh: async () => ({ default: {} }),
  en: async () => ({ default: {} }),
  ja: async () => ({ default: {} }),
  ko: async () => ({ default: {} }),
};

describe('entering the console', () => {
  it('shows the sign-in while signed out and forgets the panel on sign-out', async () => {
    signedInAs('tok-a', 'a@shop.example');
    stubFetch({ ok: true });
    localStorage.setItem('lumora:locale', 'zh');
    render(
      <LocaleProvider loaders={EMPTY} builtin={{ zh: {}, en: {} }}>
        <ThemeProvider>
          <MemoryRouter initialEntries={['/admin']}>
            <AdminEntry />
          </MemoryRouter>
        </ThemeProvider>
      </LocaleProvider>,
    );
    const nav = await screen.findByRole('navigation', { name: '管理菜单' });
    // The products panel opens first; its screen is a lazily loaded chunk, which on a busy
    // machine takes longer than the default wait to import.
    expect(
      await screen.findByRole('heading', { name: '商品管理' }, { timeout: 10_000 }),
    ).toBeTruthy();
    expect(screen.getByText('a@shop.example')).toBeTruthy();
    // A panel that has no screen of its own yet shows the placeholder.
    fireEvent.click(within(nav).getByRole('button', { name: /客服中心/ }));
    fireEvent.click(within(nav).getByRole('button', { name: /客服会话/ }));
    expect(screen.getByText('「客服会话」')).toBeTruthy();
    expect(screen.getByText('面板迁移中…')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: '登出' }));
    expect(await screen.findByRole('button', { name: '用飞书登录' })).toBeTruthy();
    expect(localStorage.getItem('lumora:admin:token')).toBeNull();

    stubFetch({ token: 'tok-b', email: 'b@shop.example' });
    fireEvent.change(screen.getByLabelText('账号'), { target: { value: 'b' } });
    fireEvent.change(screen.getByLabelText('密码'), { target: { value: 'pw' } });
    fireEvent.click(screen.getByRole('button', { name: '登录' }));
    expect(
      await screen.findByRole('heading', { name: '商品管理' }, { timeout: 10_000 }),
    ).toBeTruthy();
    expect(screen.queryByText('「客服会话」')).toBeNull();
  });
});

describe('web sidebar', () => {
  it('keeps one group open at a time, starting with the current panel', async () => {
    await renderAdmin(
      <AdminRouteProvider>
        <WebSidebar />
      </AdminRouteProvider>,
    );
    const group = (name: string) => screen.getByRole('button', { name: new RegExp(name) });
    expect(screen.queryByRole('button', { name: /客服会话/ })).toBeNull();
    fireEvent.click(group('客服中心'));
    expect(group('客服中心').getAttribute('aria-expanded')).toBe('true');
    fireEvent.click(group('供应商管理'));
    expect(group('客服中心').getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: /BuyAccs/ }));
    expect(screen.getByRole('button', { name: /BuyAccs/ }).getAttribute('aria-current')).toBe(
      'page',
    );
  });
});

describe('languages', () => {
  it.each<[Locale, string, string]>([
    ['zh', '返回首页', '管理菜单'],
    ['en', 'Home', 'Admin Menu'],
    ['ja', 'ホームへ戻る', 'Admin Menu'],
    ['ko', '홈으로', 'Admin Menu'],
  ])(
    '%s: the window navigation follows the page, the console speaks zh or en',
    async (locale, home, menu) => {
      await renderAdmin(
        <AdminRouteProvider>
          <DesktopAdminNav />
          <WebSidebar />
        </AdminRouteProvider>,
        { locale },
      );
      expect(screen.getByRole('link', { name: home })).toBeTruthy();
      expect(screen.getByRole('heading', { name: menu })).toBeTruthy();
    },
  );
});

describe('desktop navigation', () => {
  it('asks the console for a panel and follows what the console shows', async () => {
    await renderAdmin(<DesktopAdminNav />);
    const asked: unknown[] = [];
    const onGoto = (event: Event) => asked.push((event as CustomEvent).detail);
    window.addEventListener('lumora:admin-goto-panel', onGoto);
    const current = () =>
      screen
        .getAllByRole('button')
        .filter((b) => b.getAttribute('aria-current') === 'page')
        .map((b) => b.textContent);
    expect(current()).toEqual(['📦商品管理']);
    fireEvent.click(screen.getByRole('button', { name: /销售数据/ }));
    expect(asked).toEqual(['sales']);
    expect(current()).toEqual(['📈销售数据']);
    // A panel inside a closed group opens that group.
    act(() => {
      window.dispatchEvent(new CustomEvent('lumora:admin-panel', { detail: 'reconcile' }));
    });
    expect(current()).toEqual(['📒直购对账']);
    window.removeEventListener('lumora:admin-goto-panel', onGoto);
  });
});

describe('mobile figures', () => {
  it.each([
    [
      'the service answers',
      (path: string) =>
        ({
          'orders.salesDashboard': { overview: { todayCny: 12345.6, todayOrders: 7 } },
          'orders.onlinePresence': { loggedIn: 2, anonymous: 3 },
          'customerService.adminListSessions': { items: Array.from({ length: 100 }, () => ({})) },
        })[path],
      ['¥12,346', '7', '100+', '5'],
    ],
    [
      'few are waiting and nobody is online',
      (path: string) =>
        ({
          'orders.salesDashboard': { overview: { todayCny: 0.4, todayOrders: 0 } },
          'orders.onlinePresence': {},
          'customerService.adminListSessions': { items: [{}, {}] },
        })[path],
      ['¥0', '0', '2', '0'],
    ],
    ['every query fails', () => rpcFailure('NOT_FOUND'), ['¥0', '0', '0', '0']],
  ])('%s', async (_case, answer, shown) => {
    const client = fakeAdminClient(answer);
    await renderAdmin(<FigureTiles />, { client });
    const values = async () =>
      (await screen.findAllByRole('definition')).map((dd) => dd.textContent);
    await vi.waitFor(async () => expect(await values()).toEqual(shown));
    expect(client.query.mock.calls.map(([path, input]) => [path, input])).toEqual(
      expect.arrayContaining([
        ['orders.salesDashboard', { days: 7 }],
        ['orders.onlinePresence', undefined],
        ['customerService.adminListSessions', { status: 'waiting_human', limit: 100 }],
      ]),
    );
  });
});
