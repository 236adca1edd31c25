import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PanelSwitch } from '../../admin/panels/panelScreens';
import { fixUsageClock, noMonth, quietDay, renderUsage } from './adminUsageHarness';

const section = (name: string | RegExp) => screen.getByRole('region', { name });
const texts = (elements: HTMLElement[]) => elements.map((e) => e.textContent);

beforeEach(fixUsageClock);
afterEach(() => vi.useRealTimers());

describe('usage figures and trend', () => {
  it('is the screen of the agent-usage panel', async () => {
    await renderUsage({}, 'zh', <PanelSwitch panel="agent-usage" />);
    expect(await screen.findByRole('heading', { name: 'AI 用量统计' })).toBeTruthy();
    expect(document.querySelector('[data-panel="agent-usage"]')).toBeTruthy();
  });

  it('shows the totals, the source shares and today’s hours from the replies', async () => {
    const { calls } = await renderUsage();
    const tiles = await screen.findByTestId('usage-tiles');
    expect(texts(within(tiles).getAllByRole('definition'))).toEqual([
      '1,234',
      '1.3M',
      '250.0k',
      '命中率 20%',
      '¥1.200 + $0.500',
    ]);
    const sources = section('来源分布');
    expect(texts(within(sources).getAllByRole('listitem'))).toEqual([
      '智能体617 次 · 900.0k50%',
      'mystery617 次 · 350.0k50%',
    ]);
    expect(screen.queryByRole('region', { name: '供应商用量' })).toBeNull();

    const trend = section('用量趋势');
    const rows = await within(trend).findAllByRole('row');
    expect(texts(rows)).toEqual(['时段智能体在线客服', '12/31 08:005000', '12/31 19:0002.5k']);
    expect(calls('getUsageCalendarSummary')).toContainEqual({ year: 2026, month: 12 });
  });

  it('widens the range to earlier days and switches to the four kinds', async () => {
    await renderUsage();
    const trend = await screen.findByRole('region', { name: '用量趋势' });
    await within(trend).findByText('12/31 19:00');
    expect(within(trend).queryByText('12/30 09:00')).toBeNull();
    fireEvent.click(within(trend).getByRole('button', { name: '7 天' }));
    fireEvent.click(within(trend).getByRole('button', { name: '按类型' }));
    expect(within(trend).getByRole('button', { name: '按类型' }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    const rows = within(trend).getAllByRole('row');
    expect(texts(rows)).toEqual([
      '时段输入输出缓存费用',
      '12/30 09:001.9k1000$0.0020',
      '12/31 08:004001000$0.0020',
      '12/31 19:002.4k1000$0.0020',
    ]);
  });

  it('asks for the month before too when a range reaches back, and shows the empty text', async () => {
    const { calls } = await renderUsage({ month: () => noMonth });
    const trend = await screen.findByRole('region', { name: '用量趋势' });
    await within(trend).findByText('暂无数据');
    fireEvent.click(within(trend).getByRole('button', { name: '30 天' }));
    await waitFor(() =>
      expect(calls('getUsageCalendarSummary')).toContainEqual({ year: 2026, month: 11 }),
    );
    expect(within(trend).getByText('暂无数据')).toBeTruthy();
  });
});

describe('usage day and calendar', () => {
  it('loads the UTC day, walks the months across the year end and loads a picked day', async () => {
    const { calls } = await renderUsage({
      day: (date) =>
        date === '2027-01-05'
          ? { ...quietDay, totalCalls: 4, successCalls: 4, totalTokens: 2000, cacheReadTokens: 500 }
          : quietDay,
    });
    const card = () => section(/^\d{4}-\d{2}-\d{2}$/);
    await waitFor(() => expect(calls('getUsageDay')).toEqual([{ date: '2026-12-31' }]));
    expect((await within(card()).findByTestId('usage-day-status')).textContent).toBe(
      '当天没有调用记录',
    );

    fireEvent.click(screen.getByRole('button', { name: '选择日期' }));
    const dialog = await screen.findByRole('dialog', { name: '选择日期' });
    const dayButton = (date: string, count: number) =>
      within(dialog).getByRole('button', { name: `${date}，${count} 次调用` });
    expect(dayButton('2026-12-31', 2).getAttribute('aria-pressed')).toBe('true');
    // Days with calls carry a dot, except the chosen one.
    expect(within(dayButton('2026-12-30', 4)).queryByTestId('usage-day-dot')).toBeTruthy();
    expect(within(dayButton('2026-12-31', 2)).queryByTestId('usage-day-dot')).toBeNull();

    fireEvent.click(within(dialog).getByRole('button', { name: '下个月' }));
    await waitFor(() =>
      expect(calls('getUsageCalendarSummary')).toContainEqual({ year: 2027, month: 1 }),
    );
    expect((within(dialog).getByLabelText('年份') as HTMLSelectElement).value).toBe('2027');
    // January 2027 begins on a Friday: five blanks under Sunday to Thursday.
    const grid = within(dialog).getByTestId('usage-calendar');
    expect(grid.querySelectorAll('[data-blank]')).toHaveLength(5);

    fireEvent.change(within(dialog).getByLabelText('年份'), { target: { value: '2025' } });
    await waitFor(() =>
      expect(calls('getUsageCalendarSummary')).toContainEqual({ year: 2025, month: 1 }),
    );
    fireEvent.click(within(dialog).getByRole('button', { name: '上个月' }));
    await waitFor(() =>
      expect(calls('getUsageCalendarSummary')).toContainEqual({ year: 2024, month: 12 }),
    );
    fireEvent.change(within(dialog).getByLabelText('月份'), { target: { value: '1' } });
    fireEvent.change(within(dialog).getByLabelText('年份'), { target: { value: '2027' } });
    fireEvent.click(dayButton('2027-01-05', 0));

    await waitFor(() => expect(calls('getUsageDay')).toContainEqual({ date: '2027-01-05' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() =>
      expect(within(card()).getByTestId('usage-day-status').textContent).toBe('全部调用成功'),
    );
    expect(card().querySelector('h3')?.textContent).toBe('2027-01-05');
  });

  it.each([
    [quietDay, '当天没有调用记录', ['0', '—', '¥0.0050+$0.250'], ['0', '—', '0']],
    [
      { ...quietDay, totalCalls: 5, successCalls: 2, totalTokens: 1000, cacheReadTokens: 250 },
      '3 次调用失败',
      ['5', '40%', '¥0.0050+$0.250'],
      ['1.0k', '25%', '0'],
    ],
    [
      { ...quietDay, totalCalls: 3, successCalls: 3, totalTokens: 10, cacheWriteTokens: 1200 },
      '全部调用成功',
      ['3', '100%', '¥0.0050+$0.250'],
      ['10', '0%', '1.2k'],
    ],
  ])('today %j', async (day, status, tiles, lines) => {
    await renderUsage({ day: () => day });
    const card = await screen.findByTestId('usage-day-tiles');
    await waitFor(() => expect(screen.getByTestId('usage-day-status').textContent).toBe(status));
    expect(texts(within(card).getAllByRole('definition'))).toEqual(tiles);
    const lineList = screen.getByTestId('usage-day-lines');
    expect(texts(within(lineList).getAllByRole('definition'))).toEqual(lines);
    const rate = within(card).getAllByRole('definition')[1];
    expect(rate.className.includes('text-green-700')).toBe(status === '全部调用成功');
  });
});
