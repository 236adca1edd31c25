import { describe, expect, it } from 'vitest';
import { stripPercent } from '../../core/chrome/downloadProgress';
import { indicatorPlacement, isConsoleShortcut, pullState } from '../../core/chrome/pullGesture';
import {
  SIDEBAR_ENTRIES,
  TAB_ENTRIES,
  headerHasBack,
  headerShown,
  headerTitleFor,
  headerTitleText,
  isActivePath,
  sidebarWidth,
} from '../../core/chrome/routeRules';
import { nextThemeMode, themeButtonTexts, type ThemeMode } from '../../core/chrome/themeCycle';

const text = (key: string) => `<${key}>`;

describe('mobile header title', () => {
  it.each<[string, string | null, string]>([
    ['/account', null, '<account>'],
    ['/account/recharge', null, '<recharge>'],
    ['/account/ledger', null, '<ledger>'],
    ['/account/security', null, '<security>'],
    ['/account/other', null, 'Brand'],
    ['/categories', null, '<categories>'],
    ['/category/ai-accounts', null, '<categories>'],
    ['/orders/buy/d-12', null, '<buy>'],
    ['/orders/buy/d-12', 'ChatGPT Plus', 'ChatGPT Plus'],
    ['/orders/detail', 'ChatGPT Plus', '<orderDetail>'],
    ['/orders/search', null, '<orders>'],
    ['/download', null, '<download>'],
    ['/login', null, '<login>'],
    ['/buy/d-12', 'ChatGPT Plus', 'Brand'],
    ['/nowhere', null, 'Brand'],
  ])('%s (product %j) → %s', (path, product, title) => {
    expect(headerTitleText(headerTitleFor(path), product, text, 'Brand')).toBe(title);
  });

  it.each<[string, boolean, boolean]>([
    ['/', false, true],
    ['/admin', false, true],
    ['/admin/orders', false, true],
    ['/categories', true, false],
    ['/orders/search', true, false],
    ['/account', true, false],
    ['/account/security', true, true],
    ['/orders/detail', true, true],
    ['/administration', true, true],
  ])('%s: header %s, back button %s', (path, shown, back) => {
    expect(headerShown(path)).toBe(shown);
    expect(headerHasBack(path)).toBe(back);
  });
});

describe('active entry', () => {
  const activeTab = (path: string) =>
    TAB_ENTRIES.filter((e) => isActivePath(path, e.target, e.also)).map((e) => e.key);
  const activeSidebar = (path: string) =>
    SIDEBAR_ENTRIES.filter((e) => e.target !== null && isActivePath(path, e.target)).map(
      (e) => e.key,
    );

  it.each<[string, string[], string[]]>([
    ['/', ['home'], ['home']],
    ['/categories', ['categories'], []],
    ['/category/social', ['categories'], []],
    ['/orders/search', ['orders'], ['orders']],
    ['/orders/detail', ['orders'], []],
    ['/orders/searching', [], []],
    ['/account', ['account'], []],
    ['/account/recharge', ['account'], ['recharge']],
    ['/download', [], []],
  ])('%s → tabs %j, sidebar %j', (path, tabs, sidebar) => {
    expect(activeTab(path)).toEqual(tabs);
    expect(activeSidebar(path)).toEqual(sidebar);
  });
});

describe('sidebar width', () => {
  it.each<[string, boolean, boolean, number]>([
    ['/', false, false, 180],
    ['/', false, true, 56],
    ['/orders/search', true, true, 56],
    ['/admin', false, false, 0],
    ['/admin/orders', false, true, 0],
    ['/admin', true, false, 180],
    ['/admin', true, true, 56],
  ])('%s (admin signed in %s, collapsed %s) → %ipx', (path, admin, collapsed, width) => {
    expect(sidebarWidth(path, admin, collapsed)).toBe(width);
  });
});

describe('pull maths', () => {
  it.each<[number, number, boolean]>([
    [-30, 0, false],
    [0, 0, false],
    [10, 5, false],
    [100, 50, false],
    [189, 94.5, false],
    [190, 95, true],
    [280, 140, true],
    [600, 140, true],
  ])('distance %i → offset %d, armed %s', (distance, offset, armed) => {
    expect(pullState(distance)).toEqual({ offset, armed });
  });

  it.each<[number, number, number]>([
    [4, 0, 4 / 44],
    [8, 0, 8 / 44],
    [44, 36, 1],
    [140, 132, 1],
  ])('pill at offset %i: shifted %i px, opacity %d', (offset, shift, opacity) => {
    expect(indicatorPlacement(offset)).toEqual({ shift, opacity });
  });
});

describe('theme button', () => {
  it.each<[ThemeMode, ThemeMode, string, string, string]>([
    ['system', 'light', 'zh', '切换到浅色主题', '主题:自动'],
    ['light', 'dark', 'zh', '切换到深色主题', '主题:浅色'],
    ['dark', 'system', 'zh', '恢复自动主题', '主题:深色'],
    ['system', 'light', 'ja', 'Switch to light theme', 'Theme: auto'],
    ['light', 'dark', 'en', 'Switch to dark theme', 'Theme: light'],
    ['dark', 'system', 'ko', 'Switch to auto theme', 'Theme: dark'],
  ])('%s → %s; %s label %s, tooltip %s', (mode, next, locale, label, tooltip) => {
    expect(nextThemeMode(mode)).toBe(next);
    expect(themeButtonTexts(mode, locale)).toMatchObject({ label, tooltip });
  });
});

describe('download strip', () => {
  it.each<[number, number, number | null]>([
    [0, 0, null],
    [500, 0, null],
    [1, 1000, 3],
    [50, 100, 50],
    [120, 100, 100],
  ])('%i of %i → %s %', (downloaded, total, percent) => {
    expect(stripPercent({ active: true, downloaded, total })).toBe(percent);
  });
});

describe('console shortcut', () => {
  const key = (init: KeyboardEventInit) => new KeyboardEvent('keydown', init);
  it.each<[string, KeyboardEventInit, boolean]>([
    ['Ctrl+Shift+Alt+A', { key: 'A', ctrlKey: true, shiftKey: true, altKey: true }, true],
    ['lower-case letter', { key: 'a', ctrlKey: true, shiftKey: true, altKey: true }, true],
    [
      'Alt turned the letter',
      { key: 'Å', code: 'KeyA', ctrlKey: true, shiftKey: true, altKey: true },
      true,
    ],
    ['without Alt', { key: 'A', ctrlKey: true, shiftKey: true }, false],
    ['without Ctrl', { key: 'A', shiftKey: true, altKey: true }, false],
    ['another letter', { key: 'S', ctrlKey: true, shiftKey: true, altKey: true }, false],
  ])('%s → %s', (_name, init, match) => {
    expect(isConsoleShortcut(key(init))).toBe(match);
  });
});
