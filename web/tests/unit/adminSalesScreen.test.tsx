import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OnlinePresence, SalesDashboard, SalesDay } from '../../core/rpc/contract/orders';
import SalesScreen from '../../admin/sales/SalesScreen';
import { fakeAdminClient, renderAdmin, rpcFailure, signedInAs } from './adminHarness';

const overview: SalesDashboard['overview'] = {
  totalCny: 12345.6,
  totalUsd: 1699.5,
  totalOrders: 1234,
  avgCny: 123.4,
  buyers: 56,
  todayCny: 0,
  todayOrders: 0,
  yestCny: 0,
};

function dashboard(over: Partial<SalesDashboard> = {}): SalesDashboard {
  return {
    overview,
    trend: [],
    byProduct: [],
    byPayment: [],
    byFulfill: [],
    topBuyers: [],
    ...over,
  };
}

const nobody: OnlinePresence = {
  available: true,
  total: 0,
  loggedIn: 0,
  anonymous: 0,
  byCountry: [],
  byEmail: [],
};

interface Answers {
  dashboard?: (days: number) => SalesDashboard | Error;
  presence?: OnlinePresence | Error;
  day?: (date: string) => SalesDay;
}

async function renderSales(answers: Answers = {}) {
  signedInAs();
  const client = fakeAdminClient((path, input) => {
    if (path === 'orders.salesDashboard') {
      return (answers.dashboard ?? (() => dashboard()))((input as { days: number }).days);
    }
    if (path === 'orders.onlinePresence') return answers.presence ?? nobody;
    if (path === 'orders.salesByDay') return answers.day?.((input as { date: string }).date);
    return new Error(`unexpected ${path}`);
  });
  const view = await renderAdmin(<SalesScreen />, { client });
  const calls = (path: string) =>
    client.query.mock.calls.filter(([p]) => p === path).map(([, input]) => input);
  return { ...view, calls };
}

const tiles = () =>
  within(screen.getByText('总销售额').closest('dl') as HTMLElement)
    .getAllByRole('definition')
    .map((d) => d.textContent);

describe('sales tiles and trend', () => {
  beforeEach(() => {
    // Only the clock is fixed: 16:30 UTC on March 1st is March 2nd in Shanghai.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-01T16:30:00Z'));
  });
  afterEach(() => vi.useRealTimers());

  it('shows the overview and, without trend entries, the empty text instead of the chart', async () => {
    const { calls } = await renderSales();
    await screen.findByText('¥12,346');
    expect(tiles()).toEqual(['¥12,346', '≈ $1,700', '1,234', '¥123.40', '56', '¥0', '0 单']);
    expect(screen.getByText('该时间段内暂无已付订单')).toBeTruthy();
    expect(screen.queryByTestId('sales-trend-chart')).toBeNull();
    expect(calls('orders.salesDashboard')).toEqual([{ days: 30 }]);
  });

  it.each([
    [{ todayCny: 80, yestCny: 0 }, '较昨日 +100%', 'text-green-700'],
    [{ todayCny: 150, yestCny: 100 }, '较昨日 +50%', 'text-green-700'],
    [{ todayCny: 60, yestCny: 100 }, '较昨日 -40%', 'text-red-700'],
    [{ todayCny: 0, todayOrders: 0, yestCny: 0 }, '0 单', 'text-[var(--muted)]'],
  ])('today against yesterday %j', async (today, line, colour) => {
    await renderSales({ dashboard: () => dashboard({ overview: { ...overview, ...today } }) });
    const sub = await screen.findByText(line);
    expect(sub.className).toContain(colour);
  });

  it('switches the window, and refresh makes every cached window ask again', async () => {
    const { calls } = await renderSales();
    await screen.findByText('¥12,346');
    const button = (name: string) => screen.getByRole('button', { name });
    expect(button('近 30 天').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(button('近 7 天'));
    await waitFor(() =>
      expect(calls('orders.salesDashboard')).toEqual([{ days: 30 }, { days: 7 }]),
    );
    expect(button('近 7 天').getAttribute('aria-pressed')).toBe('true');
    expect(button('近 30 天').getAttribute('aria-pressed')).toBe('false');

    fireEvent.click(button('刷新'));
    await waitFor(() => expect(calls('orders.salesDashboard')).toHaveLength(3));
    // The 30-day answer was cached a moment ago; only the refresh made it stale.
    fireEvent.click(button('近 30 天'));
    await waitFor(() =>
      expect(calls('orders.salesDashboard')).toEqual([
        { days: 30 },
        { days: 7 },
        { days: 7 },
        { days: 30 },
      ]),
    );
  });

  it('opens a shop day of the trend from the keyboard list and shows its orders', async () => {
    const day: SalesDay = {
      overview: { cny: 300, orders: 2, avgCny: 150, buyers: 1 },
      orders: [
        {
          orderId: 'A1',
          createdAt: '2026-03-01T16:05:00Z',
          title: 'Seat',
          email: 'b***@x.cn',
          num: 2,
          cny: 300,
        },
      ],
    };
    const { calls } = await renderSales({
      dashboard: () => dashboard({ trend: [{ date: '2026-03-02', cny: 300, orders: 2 }] }),
      day: () => day,
    });
    const pick = await screen.findByLabelText('查看某天明细');
    expect(screen.queryByText('该时间段内暂无已付订单')).toBeNull();
    fireEvent.change(pick, { target: { value: '2026-03-02' } });
    const card = (await screen.findByText(/2026-03-02 明细/)).closest('section') as HTMLElement;
    const row = await within(card).findByRole('row', { name: /Seat/ });
    expect(
      within(row)
        .getAllByRole('cell')
        .map((c) => c.textContent),
    ).toEqual(['00:05', 'Seat', 'b***@x.cn', '2', '¥300']);
    expect(calls('orders.salesByDay')).toEqual([{ date: '2026-03-02' }]);
    fireEvent.click(within(card).getByRole('button', { name: '关闭' }));
    expect(screen.queryByText(/2026-03-02 明细/)).toBeNull();
  });
});

describe('sales breakdowns', () => {
  it('lists unknown payment keys raw and gives all-zero items the minimum width', async () => {
    await renderSales({
      dashboard: () =>
        dashboard({
          byPayment: [
            { key: 'weixin', cny: 0, orders: 0 },
            { key: 'alipay', cny: 0, orders: 0 },
          ],
        }),
    });
    const card = (await screen.findByText('支付方式')).closest('section') as HTMLElement;
    const items = within(card).getAllByRole('listitem');
    expect(items.map((li) => li.textContent)).toEqual(['微信支付0 单¥00.0%', 'alipay0 单¥00.0%']);
    const segments = Array.from(within(card).getByTestId('share-bar').children) as HTMLElement[];
    expect(segments.map((s) => [s.style.width, s.title])).toEqual([
      ['1.5%', '微信支付: ¥0 (0.0%)'],
      ['1.5%', 'alipay: ¥0 (0.0%)'],
    ]);
    expect(within(card).getByText('占比 · 2')).toBeTruthy();
  });

  it('keeps placeholders, and no error, when the dashboard fails', async () => {
    await renderSales({ dashboard: () => rpcFailure('INTERNAL_SERVER_ERROR') });
    await screen.findByText('每日趋势');
    await waitFor(() => expect(document.querySelector('[aria-busy="true"]')).toBeNull());
    expect(screen.queryByText('总销售额')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByText('暂无数据')).toBeNull();
  });
});

const country = (code: string, count: number, ips = 1) => ({
  country: code,
  count,
  ips: Array.from({ length: ips }, (_, i) => ({ ip: `10.0.0.${i}`, count: 1 })),
});

describe('live presence', () => {
  it('shows six of nine countries and five of seven addresses with the rest counted', async () => {
    const codes = ['CN', 'US', 'JP', 'SG', 'DE', 'FR', 'GB', 'KR', 'CA'];
    await renderSales({
      presence: {
        ...nobody,
        total: 20,
        loggedIn: 3,
        anonymous: 17,
        byCountry: [
          {
            ...country('CN', 12),
            ips: [
              { ip: 'unknown', count: 3 },
              { ip: '1.2.3.4', place: 'Shanghai', count: 1 },
              ...country('CN', 0, 5).ips,
            ],
          },
          ...codes.slice(1).map((code) => country(code, 1)),
        ],
        byEmail: [{ email: 'a@x.cn', count: 2 }],
      },
    });
    const list = await screen.findByRole('list', { name: '按国家/地区' });
    const rows = within(list)
      .getAllByRole('listitem')
      .filter((li) => li.parentElement === list);
    expect(rows).toHaveLength(6);
    expect(rows[0].textContent).toMatch(/^🇨🇳中国1260%/);
    const addresses = within(rows[0])
      .getAllByRole('listitem')
      .map((li) => li.textContent);
    expect(addresses).toEqual([
      '未知 IP ×3',
      '📍 Shanghai',
      '10.0.0.0',
      '10.0.0.1',
      '10.0.0.2',
      '+2',
    ]);
    expect(screen.queryByText('加拿大')).toBeNull();
    const users = screen.getByRole('list', { name: '按用户（邮箱）' });
    expect(
      within(users)
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['a@x.cn ×2', '匿名 ×17']);
    expect(screen.getByTestId('presence-total').textContent).toBe('20');
  });

  it('hides every figure when the service keeps no presence store', async () => {
    await renderSales({ presence: { ...nobody, available: false, total: 5 } });
    await screen.findByText('实时在线不可用（未配置 Redis）');
    expect(screen.queryByText('当前在线')).toBeNull();
    expect(screen.queryByTestId('presence-total')).toBeNull();
  });

  it('shows a dash and empty lists when the presence query fails', async () => {
    await renderSales({ presence: rpcFailure('INTERNAL_SERVER_ERROR') });
    await screen.findByText('¥12,346');
    await waitFor(() => expect(screen.getAllByText('暂无在线访客')).toHaveLength(2));
    expect(screen.getByTestId('presence-total').textContent).toBe('—');
  });
});
