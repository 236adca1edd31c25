import { describe, expect, it } from 'vitest';
import type { UsageLog } from '../../core/rpc/contract/settings';
import {
  cacheHitRate,
  formatCost,
  formatTokens,
  groupRuns,
  monthCells,
  pagerItems,
  shiftMonth,
  sourceColour,
  sourceLabel,
  taskText,
  utcTime,
} from '../../admin/usage/rules';
import { parseStepPrompt, shortUrl } from '../../admin/usage/stepPrompt';
import { bySource, byType, inRange } from '../../admin/usage/trend';

describe('usage figures', () => {
  it.each([
    [undefined, '—'],
    [null, '—'],
    [0, '0'],
    [999, '999'],
    [1000, '1.0k'],
    [12_345, '12.3k'],
    [1_250_000, '1.3M'],
    [3_000_000_000, '3.0B'],
  ])('tokens %s → %s', (value, shown) => expect(formatTokens(value)).toBe(shown));

  it.each([
    [0.005, '¥', '¥0.0050'],
    [0.5, '$', '$0.500'],
    [0.01, '¥', '¥0.010'],
    [12.3456, null, '$12.346'],
    [null, '¥', '—'],
  ])('cost %s in %s → %s', (value, currency, shown) =>
    expect(formatCost(value, currency)).toBe(shown),
  );

  it.each([
    [250, 1000, 25],
    [1, 3, 33],
    [5, 0, 0],
    [0, undefined, 0],
  ])('cache hit of %s in %s tokens is %s%%', (read, total, rate) =>
    expect(cacheHitRate(read, total)).toBe(rate),
  );

  it.each([
    ['agent', 'zh-CN', '智能体', '#0f6f4d'],
    ['agent', 'en', 'Agent', '#0f6f4d'],
    ['content_translate', 'zh', '图文翻译', '#9b8b74'],
    ['brand_new', 'en', 'brand_new', '#9b8b74'],
    [null, 'en', '—', '#9b8b74'],
    // Keys of Object's prototype are not sources.
    ['toString', 'en', 'toString', '#9b8b74'],
  ])('source %s in %s is %s coloured %s', (source, language, label, colour) => {
    expect(sourceLabel(source, language)).toBe(label);
    expect(sourceColour(source)).toBe(colour);
  });
});

describe('usage calendar maths', () => {
  it.each([
    [{ year: 2026, month: 12 }, 1, { year: 2027, month: 1 }],
    [{ year: 2026, month: 1 }, -1, { year: 2025, month: 12 }],
    [{ year: 2026, month: 5 }, -17, { year: 2024, month: 12 }],
  ])('%j shifted by %i is %j', (from, by, to) => expect(shiftMonth(from, by)).toEqual(to));

  it.each([
    // March 2026 starts on a Sunday; February 2024 (leap) on a Thursday; May 2027 on a Saturday.
    [{ year: 2026, month: 3 }, 0, '2026-03-31'],
    [{ year: 2024, month: 2 }, 4, '2024-02-29'],
    [{ year: 2027, month: 5 }, 6, '2027-05-31'],
  ])('%j leaves %i blanks and ends on %s', (month, blanks, lastDay) => {
    const cells = monthCells(month);
    expect(cells.findIndex((c) => c !== null)).toBe(blanks);
    expect(cells.at(-1)).toBe(lastDay);
    expect(cells[blanks]).toBe(`${lastDay.slice(0, 8)}01`);
  });

  it('writes log times in UTC, with seconds when asked', () => {
    expect(utcTime('2026-03-01T23:05:09Z')).toBe('03-01 23:05');
    expect(utcTime(Date.UTC(2026, 2, 1, 23, 5, 9), true)).toBe('03-01 23:05:09');
    expect(utcTime('not a time')).toBe('');
  });
});

describe('trend buckets', () => {
  const jan3 = new Date('2027-01-03T10:30:00Z');
  it.each([
    ['01/03 09:00', 'today', true],
    ['01/02 23:00', 'today', false],
    ['01/02 11:00', '24h', true],
    ['01/02 10:00', '24h', false],
    // In January, December buckets belong to the year before and so fall inside 30 days.
    ['12/20 08:00', '30d', true],
    ['12/20 08:00', '7d', false],
    ['12/28 08:00', '7d', true],
    // A later hour of today would lie in the future this year; a year back it is far too old.
    ['01/03 12:00', '30d', false],
    ['garbage', '30d', false],
  ] as const)('%s in %s: %s', (label, range, kept) =>
    expect(inRange(label, range, jan3)).toBe(kept),
  );

  it('stacks sources that have tokens, fills their gaps with 0 and orders across the year end', () => {
    const data = bySource(
      [
        { hour: '01/03 08:00', source: 'agent', totalTokens: 30 },
        { hour: '12/31 22:00', source: 'support', totalTokens: 20 },
        { hour: '12/31 22:00', source: 'agent', totalTokens: 10 },
        { hour: '01/02 01:00', source: 'keywords', totalTokens: 0 },
        { hour: '11/01 00:00', source: 'agent', totalTokens: 99 },
      ],
      '30d',
      jan3,
    );
    expect(data.series).toEqual(['agent', 'support']);
    expect(data.rows.map(({ hour, agent, support }) => [hour, agent, support])).toEqual([
      ['12/31 22:00', 10, 20],
      ['01/03 08:00', 30, 0],
    ]);
  });

  it('gives four series by type and skips hours without tokens', () => {
    const hour = (label: string, tokens: number) => ({
      hour: label,
      inputTokens: tokens,
      outputTokens: 2,
      cacheReadTokens: 1,
      cost: 0.25,
    });
    const data = byType(
      [hour('01/03 09:00', 5), { ...hour('01/03 08:00', 0), outputTokens: 0, cacheReadTokens: 0 }],
      'today',
      jan3,
    );
    expect(data.series).toEqual(['in', 'out', 'cache', 'cost']);
    expect(data.rows).toEqual([
      { hour: '01/03 09:00', time: Date.UTC(2027, 0, 3, 9), in: 5, out: 2, cache: 1, cost: 0.25 },
    ]);
  });
});

const log = (id: number, over: Partial<UsageLog> = {}): UsageLog => ({
  id,
  created_at: '2026-03-01T00:00:00Z',
  status: 1,
  ...over,
});

describe('history runs', () => {
  it('groups by run, else task, else unknown, newest run first and steps oldest first', () => {
    const groups = groupRuns([
      log(9, { run_id: 'r1' }),
      log(8, { task: 'translate' }),
      log(7, {}),
      log(5, { run_id: 'r1' }),
      log(11, { task: 'translate' }),
      log(6, { run_id: 'r1' }),
    ]);
    expect(groups.map((g) => [g.key, g.logs.map((l) => l.id)])).toEqual([
      ['translate', [8, 11]],
      ['r1', [5, 6, 9]],
      ['unknown', [7]],
    ]);
  });

  it.each([
    ['<agent_state><user_request>buy a key</user_request></agent_state>', 'buy a key'],
    ['<human_instruction> translate this </human_instruction>', 'translate this'],
    ['<system>rules</system>\nSummarise the order', 'Summarise the order'],
    ['<system>\nline one\nline two', 'line one'],
    ['x'.repeat(80), 'x'.repeat(60)],
    [null, ''],
  ])('task text of %j is %j', (task, shown) => expect(taskText(task)).toBe(shown));

  it.each([
    [3, 5, [0, 1, 2, 3, 4]],
    [0, 20, [0, 1, 2, 3, 4, 'gap-after', 19]],
    [3, 20, [0, 1, 2, 3, 4, 'gap-after', 19]],
    [4, 20, [0, 'gap-before', 3, 4, 5, 'gap-after', 19]],
    [15, 20, [0, 'gap-before', 14, 15, 16, 'gap-after', 19]],
    [16, 20, [0, 'gap-before', 15, 16, 17, 18, 19]],
    [10, 20, [0, 'gap-before', 9, 10, 11, 'gap-after', 19]],
    [18, 20, [0, 'gap-before', 15, 16, 17, 18, 19]],
  ])('pager at %i of %i pages', (current, pages, items) => {
    const shown = pagerItems(current, pages);
    expect(shown).toEqual(items);
    expect(shown.filter((i) => typeof i === 'number').length).toBeLessThanOrEqual(7);
    expect(shown).toContain(current);
  });
});

describe('step prompts', () => {
  const user = [
    '<agent_history>',
    '<step_1>\nEvaluation of Previous Step: none\nMemory: started\n</step_1>',
    '<step_2>\nEvaluation of Previous Step: Success\nMemory: found the cart\nNext Goal: pay\nAction Results: clicked Pay\n</step_2>',
    '</agent_history>',
    '<agent_state>\n<user_request>Buy a ChatGPT key</user_request>\n<step_info>Step 3 of 50</step_info>\n</agent_state>',
    '<browser_state>\nCurrent URL: https://shop.example/cart?x=1\n</browser_state>',
  ].join('\n');

  it('reads the latest history step, the request and the address', () => {
    const prompt = JSON.stringify([
      { role: 'system', content: 'You are an agent' },
      { role: 'user', content: [{ type: 'text', text: user }] },
    ]);
    expect(parseStepPrompt(prompt)).toEqual({
      request: 'Buy a ChatGPT key',
      stepInfo: 'Step 3 of 50',
      evaluation: 'Success',
      memory: 'found the cart',
      nextGoal: 'pay',
      action: 'clicked Pay',
      url: 'https://shop.example/cart?x=1',
    });
  });

  it.each([
    ['not json'],
    [JSON.stringify({ role: 'user', content: user })],
    [JSON.stringify([{ role: 'system', content: user }])],
    [JSON.stringify([{ role: 'user', content: 'plain words only' }])],
    [null],
  ])('yields nothing for %j', (prompt) => expect(parseStepPrompt(prompt)).toBeNull());

  it.each([
    ['https://shop.example/cart?x=1', 'shop.example/cart'],
    ['https://shop.example/', 'shop.example'],
    [`https://a.example/${'p'.repeat(80)}`, `a.example/${'p'.repeat(49)}…`],
    ['about blank', 'about blank'],
  ])('short address of %s', (address, shown) => {
    expect(shortUrl(address)).toBe(shown);
    expect(shortUrl(address).length).toBeLessThanOrEqual(60);
  });
});
