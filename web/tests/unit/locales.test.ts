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

function leafValues(node: unknown): unknown[] {
  if (node === null || typeof node !== 'object' || Array.isArray(node)) return [node];
  return Object.values(node).flatMap(leafValues);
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

function leafCounts(table: MessageTable): Record<string, number> {
  return Object.fromEntries(Object.entries(table).map(([ns, tree]) => [ns, leaves(tree).length]));
}

const tables: [string, MessageTable][] = [
  ['en', en],
  ['ja', ja],
  ['ko', ko],
];
const allTables: [string, MessageTable][] = [['zh', zh], ...tables];

// The console's `admin` namespace is not part of these tables yet.
const NAMESPACE_LEAVES: Record<string, number> = {
  home: 33,
  buy: 66,
  account: 77,
  order: 47,
  category: 17,
  nav: 28,
  appHeader: 13,
  appUpdate: 14,
  download: 27,
  support: 38,
  common: 6,
  footer: 1,
  lang: 1,
  meta: 3,
  notFoundPage: 3,
};

const BUILTIN_LEAVES: Record<string, number> = {
  nav: 4,
  home: 7,
  product: 4,
  detail: 12,
  pay: 39,
  account: 18,
  orders: 25,
  recharge: 11,
  download: 7,
  common: 4,
};

describe('message tables', () => {
  it.each(tables)('%s has exactly the key set of zh', (_code, table) => {
    expect(leaves(table).sort()).toEqual(leaves(zh).sort());
  });

  it.each(allTables)('%s has no empty message', (_code, table) => {
    for (const value of leafValues(table)) {
      expect(typeof value === 'string' ? value.trim() : value).toBeTruthy();
    }
  });

  it('tells tables apart when a key is missing or extra', () => {
    const broken = { ...zh, nav: { ...zh.nav, extra: 'x' } };
    expect(leaves(broken).sort()).not.toEqual(leaves(zh).sort());
  });

  it('holds exactly the storefront namespaces with their number of messages', () => {
    expect(leafCounts(zh)).toEqual(NAMESPACE_LEAVES);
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
    expect(leaves(builtinMessages.en).sort()).toEqual(leaves(builtinMessages.zh).sort());
  });

  it('holds the namespaces every language falls back on', () => {
    expect(leafCounts(builtinMessages.zh)).toEqual(BUILTIN_LEAVES);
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
