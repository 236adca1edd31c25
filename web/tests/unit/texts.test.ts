import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeTexts, type MessageValues } from '../../core/i18n/format';
import type { MessageTree } from '../../core/i18n/types';

const tree: MessageTree = {
  appTabs: { home: '首页' },
  brand: '万特利',
  count: '共 {total} 个 · 显示 {filtered} 个',
  items: '{count, plural, one {# item} other {# items}}',
  faq: [{ q: 'Q', a: 'A' }],
  broken: '{unclosed',
};

describe('useTexts message function', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each<[string, string, MessageValues | undefined, string, boolean]>([
    ['plain', 'brand', undefined, '万特利', false],
    ['dotted key into a nested object', 'appTabs.home', undefined, '首页', false],
    ['placeholders', 'count', { total: 10, filtered: 3 }, '共 10 个 · 显示 3 个', false],
    ['plural one', 'items', { count: 1 }, '1 item', false],
    ['plural other', 'items', { count: 2 }, '2 items', false],
    ['missing key', 'nope', undefined, 'nav.nope', true],
    ['missing nested step', 'appTabs.nope.deeper', undefined, 'nav.appTabs.nope.deeper', true],
    ['an object is not a message', 'appTabs', undefined, 'nav.appTabs', true],
    ['an array is not a message', 'faq', undefined, 'nav.faq', true],
    ['a malformed message', 'broken', undefined, 'nav.broken', true],
  ])('%s', (_name, key, values, expected, reported) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const t = makeTexts(tree, 'nav', 'en');
    expect(t(key, values)).toBe(expected);
    expect(error).toHaveBeenCalledTimes(reported ? 1 : 0);
  });

  it.each<[string, unknown, boolean]>([
    ['faq', [{ q: 'Q', a: 'A' }], true],
    ['appTabs.home', '首页', true],
    ['nope', 'nav.nope', false],
  ])('raw %s and has', (key, raw, has) => {
    const t = makeTexts(tree, 'nav', 'zh');
    expect(t.raw(key)).toEqual(raw);
    expect(t.has(key)).toBe(has);
  });

  it('formats with a namespace that is not loaded at all', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(makeTexts(undefined, 'home', 'ja')('title')).toBe('home.title');
  });
});
