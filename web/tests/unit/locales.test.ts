import { describe, expect, it } from 'vitest';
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

const tables: [string, MessageTable][] = [
  ['en', en],
  ['ja', ja],
  ['ko', ko],
];

describe('message tables', () => {
  it.each(tables)('%s has exactly the key set of zh', (_code, table) => {
    expect(leaves(table).sort()).toEqual(leaves(zh).sort());
  });

  it.each([['zh', zh as MessageTable], ...tables])('%s has no empty message', (_code, table) => {
    for (const value of leafValues(table)) {
      expect(typeof value === 'string' ? value.trim() : value).toBeTruthy();
    }
  });

  it('tells tables apart when a key is missing or extra', () => {
    const broken = { ...zh, nav: { ...zh.nav, extra: 'x' } };
    expect(leaves(broken).sort()).not.toEqual(leaves(zh).sort());
  });
});
