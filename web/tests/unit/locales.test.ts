import { IntlMessageFormat } from 'intl-messageformat';
import { describe, expect, it } from 'vitest';
import { builtinMessages } from '../../core/i18n/builtinMessages';
import { brandName } from '../../core/i18n/locales';
import type { MessageTable } from '../../core/i18n/types';
import en from '../../locales/en';
import ja from '../../locales/ja';
import ko from '../../locales/ko';
import zh from '../../locales/zh';

/** Leaf paths of a table; an array is one leaf, as screens read it whole. */
function leaves(node: unknown, prefix = ''): string[] {
  if (node === null || typeof node !== 'object' || Array.isArray(node)) return [prefix];
  return Object.entries(node).flatMap(([key, value]) =>
    leaves(value, prefix ? `${prefix}.${key}` : key),
  );
}

/**
 * Every path down to a single text, lists entered element by element: two tables with the same
 * paths have the same keys, the same kind of value under each, and lists of the same length.
 */
function keyPaths(node: unknown, prefix = ''): string[] {
  if (node === null || typeof node !== 'object') return [prefix];
  return Object.entries(node).flatMap(([key, value]) =>
    keyPaths(value, prefix ? `${prefix}.${key}` : key),
  );
}

/** Paths holding no text: blank or missing messages, and empty lists or groups. */
function emptyMessages(node: unknown, prefix = ''): string[] {
  if (typeof node === 'string') return node.trim() ? [] : [prefix];
  if (node === null || typeof node !== 'object') return [prefix];
  const entries = Object.entries(node);
  if (entries.length === 0) return [prefix];
  return entries.flatMap(([key, value]) => emptyMessages(value, prefix ? `${prefix}.${key}` : key));
}

/** Every formatted message of a table with its path; raw arrays are not formatted. */
function messages(table: MessageTable): [string, string][] {
  return leaves(table).flatMap((path) => {
    const value = path
      .split('.')
      .reduce<unknown>((node, step) => (node as Record<string, unknown>)[step], table);
    return typeof value === 'string' ? [[path, value] as [string, string]] : [];
  });
}

type AstNode = { type: number; value?: string; options?: object; children?: AstNode[] };

/** The value names a message reads (tags count too, so a stray "<b>" shows up). */
function placeholders(message: string, locale: string): string[] {
  const names = new Set<string>();
  const walk = (nodes: AstNode[]) => {
    for (const node of nodes) {
      if (node.type >= 1 && node.type <= 6 && node.value) names.add(node.value);
      if (node.type === 8) names.add(`<${node.value}>`);
      for (const option of Object.values(node.options ?? {})) walk(option.value);
      walk(node.children ?? []);
    }
  };
  walk(new IntlMessageFormat(message, locale).getAst() as AstNode[]);
  return [...names].sort();
}

const tables: [string, MessageTable][] = [
  ['en', en],
  ['ja', ja],
  ['ko', ko],
];
const allTables: [string, MessageTable][] = [['zh', zh], ...tables];

describe('message tables', () => {
  it.each(tables)('%s has exactly the key set of zh', (_code, table) => {
    expect(keyPaths(table).sort()).toEqual(keyPaths(zh).sort());
  });

  it.each(allTables)('%s has no empty message', (_code, table) => {
    expect(emptyMessages(table)).toEqual([]);
  });

  it.each<[string, (table: Record<string, Record<string, unknown>>) => void]>([
    ['an extra key', (t) => (t.nav.extra = 'x')],
    ['a missing key', (t) => delete t.nav.brand],
    ['a missing namespace', (t) => delete t.footer],
    ['a list in place of a text', (t) => (t.nav.brand = ['万特利'])],
    ['a text in place of a list', (t) => (t.home.steps = '选择商品')],
    ['a shorter list', (t) => (t.home.steps as string[]).pop()],
    [
      'an extra key in a list entry',
      (t) => ((t.category.faq as object[])[0] = { q: 'q', a: 'a', b: 'b' }),
    ],
  ])('tells tables apart on %s', (_name, spoil) => {
    const broken = structuredClone(zh) as Record<string, Record<string, unknown>>;
    spoil(broken);
    expect(keyPaths(broken).sort()).not.toEqual(keyPaths(zh).sort());
  });

  it.each<[string, unknown, string[]]>([
    ['an empty text', { a: { b: '' } }, ['a.b']],
    ['a blank text', { a: { b: ' \n' } }, ['a.b']],
    ['an empty list', { a: { b: [] } }, ['a.b']],
    ['an empty text in a list', { a: { b: ['x', ''] } }, ['a.b.1']],
    ['an empty group', { a: {} }, ['a']],
    ['a missing text', { a: { b: null } }, ['a.b']],
    ['only filled texts', { a: { b: 'x', c: ['y', { q: 'z' }] } }, []],
  ])('finds %s', (_name, table, expected) => {
    expect(emptyMessages(table)).toEqual(expected);
  });

  it('holds exactly the storefront namespaces', () => {
    // The console's `admin` namespace is not part of these tables yet.
    expect(Object.keys(zh).sort()).toEqual(
      [
        'home',
        'buy',
        'account',
        'order',
        'category',
        'nav',
        'appHeader',
        'appUpdate',
        'download',
        'support',
        'common',
        'footer',
        'lang',
        'meta',
        'notFoundPage',
      ].sort(),
    );
  });

  it.each(allTables)('%s names the brand of its own language', (code, table) => {
    expect(table.nav.brand).toBe(brandName(code));
  });

  it.each(allTables)('%s keeps the raw lists screens read whole', (_code, table) => {
    const faq = table.category.faq as { q: unknown; a: unknown }[];
    expect(faq).toHaveLength(5);
    for (const entry of faq) {
      expect(Object.keys(entry).sort()).toEqual(['a', 'q']);
      expect(typeof entry.q === 'string' && entry.q.trim()).toBeTruthy();
      expect(typeof entry.a === 'string' && entry.a.trim()).toBeTruthy();
    }
    const steps = table.home.steps as unknown[];
    expect(steps).toHaveLength(4);
    expect(steps.every((step) => typeof step === 'string' && step.trim())).toBe(true);
  });

  it.each(tables)('%s compiles every message with the placeholders of zh', (code, table) => {
    const chinese = new Map(messages(zh));
    for (const [path, message] of messages(table)) {
      expect(placeholders(message, code), path).toEqual(placeholders(chinese.get(path)!, 'zh'));
    }
  });
});

describe('built-in layer', () => {
  it('gives Chinese and English the same keys', () => {
    expect(keyPaths(builtinMessages.en).sort()).toEqual(keyPaths(builtinMessages.zh).sort());
  });

  it.each(['zh', 'en'] as const)('has no empty message in %s', (code) => {
    expect(emptyMessages(builtinMessages[code])).toEqual([]);
  });

  it('holds the namespaces every language falls back on', () => {
    expect(Object.keys(builtinMessages.zh).sort()).toEqual(
      [
        'nav',
        'home',
        'product',
        'detail',
        'pay',
        'account',
        'orders',
        'recharge',
        'download',
        'common',
      ].sort(),
    );
  });

  it('compiles every English message with the placeholders of the Chinese one', () => {
    const chinese = new Map(messages(builtinMessages.zh));
    for (const [path, message] of messages(builtinMessages.en)) {
      expect(placeholders(message, 'en'), path).toEqual(placeholders(chinese.get(path)!, 'zh'));
    }
  });
});

describe('placeholder reading', () => {
  it.each([
    ['共 {total} 个 · 显示 {filtered} 个', ['filtered', 'total']],
    ['{count, plural, one {# order} other {# orders}} for {email}', ['count', 'email']],
    ["Don't miss {name}", ['name']],
    ["Keep '{name}' literal", []],
    ['Press <b>now</b>', ['<b>']],
  ])('%s reads %j', (message, expected) => {
    expect(placeholders(message, 'en')).toEqual(expected);
  });

  it('rejects a message that does not parse', () => {
    expect(() => placeholders('Total {total', 'en')).toThrow();
  });
});
