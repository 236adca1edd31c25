import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UsageLog } from '../../core/rpc/contract/settings';
import { rpcFailure } from './adminHarness';
import { fixUsageClock, log, renderUsage } from './adminUsageHarness';

beforeEach(fixUsageClock);
afterEach(() => vi.useRealTimers());

type Page = { logs: UsageLog[]; total: number };

const history = () => screen.findByRole('region', { name: /^调用记录/ });
const bodyRows = (table: HTMLElement) => within(table).getAllByRole('row').slice(1);

/** A page of single-call runs whose ids count down from `top`. */
const page = (top: number, total: number): Page => ({
  logs: Array.from({ length: 20 }, (_, i) => log(top - i)),
  total,
});

const stepPrompt = (text: string) =>
  JSON.stringify([
    { role: 'system', content: 'rules' },
    { role: 'user', content: text },
  ]);

describe('usage history', () => {
  it('pages through the runs, shows a spinner while a page loads and refresh returns to the first', async () => {
    let release: (value: Page) => void = () => {};
    const { calls } = await renderUsage({
      history: (n) =>
        n === 1
          ? (new Promise<Page>((resolve) => (release = resolve)) as unknown as Page)
          : page(45 - n * 20, 45),
    });
    const card = await history();
    const pager = await within(card).findByRole('navigation', { name: '分页' });
    expect(within(pager).getByText('第 1 页，共 3 页')).toBeTruthy();
    expect(
      within(pager)
        .getAllByRole('button')
        .map((b) => b.getAttribute('aria-label')),
    ).toEqual(['第 1 页', '第 2 页', '第 3 页']);
    expect(within(card).getByRole('heading').textContent).toBe('调用记录(45)');

    fireEvent.click(within(pager).getByRole('button', { name: '第 2 页' }));
    await waitFor(() =>
      expect(calls('getUsageHistory')).toEqual([
        { page: 0, limit: 20 },
        { page: 1, limit: 20 },
      ]),
    );
    // The previous rows stay while the next page is on its way.
    expect(within(pager).getByRole('img', { name: '加载中' })).toBeTruthy();
    expect(within(card).getByText('task 45')).toBeTruthy();
    release(page(25, 45));
    await within(card).findByText('task 25');
    expect(within(pager).queryByRole('img', { name: '加载中' })).toBeNull();
    expect(
      within(pager).getByRole('button', { name: '第 2 页' }).getAttribute('aria-current'),
    ).toBe('page');

    fireEvent.click(screen.getByRole('button', { name: '刷新' }));
    await within(card).findByText('task 45');
    expect(calls('getUsageHistory').at(-1)).toEqual({ page: 0, limit: 20 });
    expect(calls('getUsageStats')).toHaveLength(2);
  });

  it('gathers a run of three steps and loads each step’s prompt only once it is expanded', async () => {
    const run = { run_id: 'r-7', source: 'agent', task: '<user_request>Buy a key</user_request>' };
    const { calls } = await renderUsage({
      history: () => ({
        logs: [
          log(12, { ...run, created_at: '2026-12-31T08:17:05Z', cost: 0.01 }),
          log(11, { ...run, created_at: '2026-12-31T08:16:00Z', status: 2 }),
          log(10, { ...run, created_at: '2026-12-31T08:15:00Z' }),
          log(9, { status: 2, source_ip: null, source_country: null, first_token_ms: null }),
        ],
        total: 4,
      }),
      detail: (id) => ({
        step_prompt:
          id === 10
            ? stepPrompt(
                '<agent_state><user_request>Buy a key</user_request></agent_state>\n<browser_state>Current URL: https://shop.example/p/1?ref=x</browser_state>',
              )
            : id === 11
              ? stepPrompt(
                  '<agent_history><step_1>Memory: on the product page\nNext Goal: add to cart</step_1></agent_history>',
                )
              : 'not json',
      }),
    });
    const card = await history();
    const table = await within(card).findByRole('table');
    const [runRow, single] = bodyRows(table);
    expect(
      within(runRow)
        .getAllByRole('cell')
        .map((c) => c.textContent),
    ).toEqual([
      '3',
      'Buy a key智能体 · 12-31 08:15 → 12-31 08:17:05',
      '203.0.113.9🇸🇬 新加坡',
      'gpt-xrelay',
      '3.8k',
      '4.5s /0.3s¥0.020',
    ]);
    expect(within(single).getByRole('img', { name: '失败' })).toBeTruthy();
    expect(within(single).getAllByRole('cell')[2].textContent).toBe('—');
    expect(within(single).getAllByRole('cell')[5].textContent).toBe('1.5s¥0.0050');
    expect(calls('getUsageLogDetail')).toEqual([]);

    fireEvent.click(within(runRow).getByRole('button', { name: '展开 3 个步骤' }));
    const steps = await within(table).findAllByTestId('usage-step');
    expect(steps).toHaveLength(3);
    await waitFor(() =>
      expect(calls('getUsageLogDetail')).toEqual([{ id: 10 }, { id: 11 }, { id: 12 }]),
    );
    await within(steps[0]).findByText('shop.example/p/1');
    expect(steps[0].textContent).toContain(
      'Step 112-31 08:15:001.5s / 0.3s1.0k→250 tok¥0.0050成功',
    );
    expect(within(steps[0]).getByText('Buy a key')).toBeTruthy();
    await within(steps[1]).findByText('on the product page');
    expect(within(steps[1]).getByText('add to cart')).toBeTruthy();
    expect(within(steps[1]).getByText('失败')).toBeTruthy();
    // An unreadable prompt leaves the step with its basic line only.
    expect(within(steps[2]).queryByRole('definition')).toBeNull();

    fireEvent.click(within(runRow).getByRole('button', { name: '收起步骤' }));
    expect(within(table).queryAllByTestId('usage-step')).toHaveLength(0);
  });

  it('shows three placeholder rows while the first page loads, and no pager for one page', async () => {
    await renderUsage({ history: () => new Promise(() => {}) as unknown as Page });
    const card = await history();
    expect(within(card).getAllByTestId('usage-placeholder-row')).toHaveLength(3);
    expect(within(card).queryByRole('navigation')).toBeNull();
  });

  it.each([
    ['an empty history', () => ({ logs: [], total: 0 })],
    ['a failed history', () => rpcFailure('INTERNAL_SERVER_ERROR')],
  ])('shows the empty text and no error for %s', async (_, answer) => {
    await renderUsage({ history: answer });
    const card = await history();
    await within(card).findByText('暂无数据');
    expect(within(card).queryByRole('table')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('usage panel failures and languages', () => {
  it('keeps dashes in the tiles, no cards and no error when the statistics fail', async () => {
    await renderUsage({ stats: rpcFailure('INTERNAL_SERVER_ERROR') });
    const tiles = await screen.findByTestId('usage-tiles');
    expect(
      within(tiles)
        .getAllByRole('definition')
        .map((d) => d.textContent),
    ).toEqual(['—', '—', '—', '—']);
    expect(screen.queryByRole('region', { name: '来源分布' })).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('speaks English, sources and statuses included', async () => {
    await renderUsage({ history: () => ({ logs: [log(3, { status: 0 })], total: 1 }) }, 'en');
    expect(await screen.findByRole('heading', { name: 'AI Usage' })).toBeTruthy();
    const tiles = await screen.findByTestId('usage-tiles');
    expect(within(tiles).getByText('Hit rate 20%')).toBeTruthy();
    expect(screen.getByRole('region', { name: 'By Source' })).toBeTruthy();
    const card = await screen.findByRole('region', { name: /^Call History/ });
    const table = await within(card).findByRole('table');
    expect(
      within(table)
        .getAllByRole('columnheader')
        .map((h) => h.textContent),
    ).toEqual(['Status', 'Task', 'Source IP', 'Model', 'Tokens', 'Duration / Cost']);
    expect(within(table).getByText('Title translation · 12-31 08:15')).toBeTruthy();
    expect(within(table).getByRole('img', { name: 'Running' })).toBeTruthy();
    expect(within(table).getByText('🇸🇬 Singapore')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Pick a date' })).toBeTruthy();
  });
});
