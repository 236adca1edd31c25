import { afterEach, describe, expect, it, vi } from 'vitest';
import { choosePlatform, chooseStock } from '../../shop/home/choices';
import {
  keepsWordsWhole,
  settleAfterMs,
  titleLetters,
  titlePieces,
} from '../../shop/home/titleRise';
import { telegramHandle } from '../../core/runtimeConfig';
import { NOTICE_STORAGE_KEY, claimDailyNotice, markNoticeSeen } from '../../shop/home/notice';
import { columnsForWidth, pageSizeFor, rowsForSpace } from '../../shop/home/paging';
import type { StockFilter } from '../../shop/home/pipeline';
import { buyerName, tickerCopies, tickerCycleSeconds, tickerRow } from '../../shop/home/ticker';

afterEach(() => {
  vi.useRealTimers();
});

describe('desktop page size', () => {
  it.each<[number, number]>([
    [639, 2],
    [640, 3],
    [1023, 3],
    [1024, 4],
    [1279, 4],
    [1280, 5],
    [2560, 5],
  ])('a %i px wide window has %i columns', (width, columns) => {
    expect(columnsForWidth(width)).toBe(columns);
  });

  it.each<[number, number, number]>([
    [900, 200, 3], // 636 px of room
    [244, 0, 1], // exactly one row
    [423, 0, 1], // one pixel short of two
    [424, 0, 2],
    [300, 280, 1], // the grid is already below the window: still one row
  ])('a %i px window with the grid at %i px has %i rows', (height, top, rows) => {
    expect(rowsForSpace(height, top)).toBe(rows);
  });

  it('multiplies rows by columns', () => {
    expect(pageSizeFor(1280, 900, 200)).toBe(15);
    expect(pageSizeFor(800, 424, 0)).toBe(6);
  });
});

describe('recent-purchase ticker', () => {
  it.each<[number, number, number, number]>([
    [1, 32, 32, 22.4],
    [3, 12, 36, 25.2],
    [5, 8, 40, 28],
    [16, 2, 32, 22.4],
    [20, 2, 40, 28],
  ])('%i purchases are repeated %i times: %i entries, %d s a cycle', (n, copies, length, s) => {
    const row = tickerRow(Array.from({ length: n }, (_, i) => i));
    expect(tickerCopies(n)).toBe(copies);
    expect(row).toHaveLength(length);
    expect(row.slice(0, n)).toEqual(row.slice(n, 2 * n));
    expect(tickerCycleSeconds(row.length)).toBeCloseTo(s, 10);
  });

  it('never takes less than 10 s a cycle', () => {
    expect(tickerCycleSeconds(4)).toBe(10);
  });

  it.each<[string | null | undefined, string]>([
    ['ab***@example.com', 'ab***'],
    ['no-domain', 'no-domain'],
    ['@example.com', '匿名'],
    ['', '匿名'],
    [null, '匿名'],
    [undefined, '匿名'],
  ])('the buyer %j is shown as %s', (email, shown) => {
    expect(buyerName(email)).toBe(shown);
  });
});

describe('once-a-day notice', () => {
  it('opens on the first visit of each local day only', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 11, 14, 9, 30));
    expect(claimDailyNotice()).toBe(true);
    expect(localStorage.getItem(NOTICE_STORAGE_KEY)).toBe('Sun Dec 14 2025');
    expect(claimDailyNotice()).toBe(false);
    vi.setSystemTime(new Date(2025, 11, 14, 23, 59));
    expect(claimDailyNotice()).toBe(false);
    vi.setSystemTime(new Date(2025, 11, 15, 0, 1));
    expect(claimDailyNotice()).toBe(true);
    expect(localStorage.getItem(NOTICE_STORAGE_KEY)).toBe('Mon Dec 15 2025');
  });

  it('treats any other stored value as another day', () => {
    localStorage.setItem(NOTICE_STORAGE_KEY, '2025-12-14');
    expect(claimDailyNotice(new Date(2025, 11, 14))).toBe(true);
  });

  it('counts opening it by hand as seen today', () => {
    const now = new Date(2026, 0, 2, 12);
    markNoticeSeen(now);
    expect(claimDailyNotice(now)).toBe(false);
  });

  it('opens every time when storage is unavailable, without failing', () => {
    const denied = vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new Error('denied');
    });
    try {
      expect(claimDailyNotice()).toBe(true);
      expect(claimDailyNotice()).toBe(true);
    } finally {
      // Before the shared clean-up, which clears the storage.
      denied.mockRestore();
    }
  });

  it.each<[unknown, string | null]>([
    ['@lumora_help', 'lumora_help'],
    [' LumoraShop ', 'LumoraShop'],
    ['https://t.me/lumora_help', 'lumora_help'],
    ['t.me/lumora_help', 'lumora_help'],
    ['https://evil.example/lumora_help', null],
    ['https://t.me/lumora_help?start=x', null],
    ['javascript:alert(1)', null],
    ['evil.example/x', null],
    ['ab', null],
    ['', null],
    [42, null],
  ])('the support handle %j links as %j', (value, handle) => {
    expect(telegramHandle(value)).toBe(handle);
  });
});

describe('filter choices', () => {
  const all = { platform: 'all', subcategory: 'all' };
  const aged = { platform: 'telegram', subcategory: 'Aged' };
  const telegram = { platform: 'telegram', subcategory: 'all' };

  it.each([
    ['a new platform and type applies', all, aged, aged],
    ['re-choosing the active platform and type clears the filter', aged, aged, all],
    ['the whole platform after one of its types applies', aged, telegram, telegram],
    ['re-choosing the active whole platform clears the filter', telegram, telegram, all],
  ])('%s', (_name, current, next, result) => {
    expect(choosePlatform(current, next)).toEqual(result);
  });

  it.each<[StockFilter, StockFilter, StockFilter]>([
    ['all', 'in_stock', 'in_stock'],
    ['in_stock', 'out_of_stock', 'out_of_stock'],
    ['in_stock', 'in_stock', 'all'],
    ['out_of_stock', 'out_of_stock', 'all'],
  ])('stock %s, choosing %s → %s', (current, next, result) => {
    expect(chooseStock(current, next)).toBe(result);
  });
});

describe('hero title', () => {
  it('settles 150 ms after the last letter has risen', () => {
    // Letter 4 starts at 120 + 4 × 50 = 320 ms and lands 500 ms later.
    expect(settleAfterMs(titleLetters('Vantr').length)).toBe(970);
    expect(titleLetters('全球账号😀')).toHaveLength(5);
  });

  /** The pieces as text, wrap points shown as " | " and spaces as "␣". */
  const pieces = (title: string) =>
    titlePieces(title)
      .map((piece) =>
        piece.kind === 'space' ? '␣' : piece.letters.map(({ letter }) => letter).join(''),
      )
      .join(' | ');

  it.each<[string, string, string]>([
    [
      'English wraps only at spaces',
      'Buy & Use Instantly',
      'Buy | ␣ | & | ␣ | Use | ␣ | Instantly',
    ],
    ['a comma stays on its word', 'Accounts, Buy', 'Accounts, | ␣ | Buy'],
    ['runs of spaces are one gap', 'a  b', 'a | ␣ | b'],
    ['a hyphen may end a line', 'Auto-Delivery', 'Auto- | Delivery'],
    ['but not inside a number range', '24-7 help', '24-7 | ␣ | help'],
    ['Chinese wraps between characters', '全球账号', '全 | 球 | 账 | 号'],
    ['but never before a closing mark', '账号，即买', '账 | 号， | 即 | 买'],
    ['nor after an opening one', '「老号」', '「老 | 号」'],
    ['Japanese iteration marks stay with their character', '人々', '人々'],
    ['Latin inside Chinese stays whole', 'ChatGPT会员', 'ChatGPT | 会 | 员'],
    ['Korean wraps only at spaces', '바로 구매하고', '바로 | ␣ | 구매하고'],
  ])('%s', (_name, title, expected) => {
    expect(pieces(title)).toBe(expected);
  });

  it('keeps every letter, in order, with its place in the whole title', () => {
    const title = '글로벌 계정, 바로 구매하고 바로 사용';
    const letters = titlePieces(title).flatMap((piece) =>
      piece.kind === 'word' ? piece.letters : [],
    );
    expect(letters.map(({ letter }) => letter).join('')).toBe(title.replace(/ /g, ''));
    for (const { letter, index } of letters) expect(titleLetters(title)[index]).toBe(letter);
  });

  it.each<[string, boolean]>([
    ['글로벌 계정', true],
    ['Global Accounts', false],
    ['全球账号', false],
    ['世界のアカウント', false],
  ])('%s keeps its words whole: %s', (title, whole) => {
    expect(keepsWordsWhole(title)).toBe(whole);
  });
});
