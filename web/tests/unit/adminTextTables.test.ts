import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

// The console's tables are built by spreading one texts module per feature; a key defined by two
// features is silently won by whichever comes later, so one feature shows the other's text.
const I18N = path.resolve(import.meta.dirname, '../../admin/i18n');

type FeatureTexts = Record<'zh' | 'en', Record<string, unknown>>;

/** Every `{ name } from 'module'` the table imports, with the names it spreads. */
function spreadModules(table: string): Array<{ name: string; from: string }> {
  const source = readFileSync(path.join(I18N, table), 'utf8');
  const spread = new Set([...source.matchAll(/\.\.\.(\w+)\.(?:zh|en)\b/g)].map((m) => m[1]));
  return [...source.matchAll(/import \{ (\w+) \} from '([^']+)';/g)]
    .filter((m) => spread.has(m[1]))
    .map((m) => ({ name: m[1], from: m[2] }));
}

describe('console feature texts', () => {
  it.each(['zh.ts', 'en.ts'])('%s spreads features whose keys never collide', async (table) => {
    const modules = spreadModules(table);
    expect(modules.length).toBeGreaterThan(5);
    const owners = new Map<string, string[]>();
    for (const { name, from } of modules) {
      const loaded = (await import(/* @vite-ignore */ path.join(I18N, from))) as Record<
        string,
        FeatureTexts
      >;
      const language = table.startsWith('zh') ? 'zh' : 'en';
      for (const key of Object.keys(loaded[name][language])) {
        owners.set(key, [...(owners.get(key) ?? []), from]);
      }
    }
    const shared = [...owners].filter(([, from]) => from.length > 1);
    expect(shared).toEqual([]);
  });
});
