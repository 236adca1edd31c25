import { describe, expect, it } from 'vitest';
import { pickLocalized, pickTitle } from '../../shop/common/localize';

describe('localised pickers', () => {
  const all = ['中', 'En', '日', '한'] as const;
  it.each<[string, (string | null)[], string]>([
    ['zh', [...all], '中'],
    ['zh', [null, 'En', '日', '한'], 'En'],
    ['zh', [null, null, '日', '한'], ''],
    ['ja', [...all], '日'],
    ['ja', ['中', null, null, '한'], '中'],
    ['ja', ['中', 'En', '', '한'], 'En'],
    ['ko', ['中', 'En', '日', null], 'En'],
    ['ko', ['中', null, '日', null], '中'],
    ['en', [...all], 'En'],
    ['fr', ['中', null, '日', '한'], '中'],
    ['en', [null, null, '日', '한'], ''],
  ])('pickLocalized(%s, %j) → %j', (locale, [zh, en, ja, ko], picked) => {
    expect(pickLocalized(locale, zh, en, ja, ko)).toBe(picked);
  });

  it.each<[string, string | null, string | null, string]>([
    ['zh', '中文名', 'English', '中文名'],
    ['zh', '', 'English', 'English'],
    ['en', '中文名', 'English', 'English'],
    ['ko', '中文名', null, '中文名'],
    ['ja', null, null, ''],
  ])('pickTitle(%s, %j, %j) → %j', (locale, zh, en, picked) => {
    expect(pickTitle(locale, zh, en)).toBe(picked);
  });
});
