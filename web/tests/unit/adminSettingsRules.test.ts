import { describe, expect, it } from 'vitest';
import type { SettingsRow } from '../../core/rpc/contract/settings';
import {
  arrangementOf,
  buildCards,
  isDirty,
  keyboardMove,
  planSave,
  type EditCard,
} from '../../admin/settings/editorRules';
import { settingGroupOf } from '../../admin/settings/groups';
import { proxyFormOf, proxyToSend } from '../../admin/settings/proxyRules';
import { rowDropTarget } from '../../admin/settings/rowDragMath';

const rows = (...keys: string[]): SettingsRow[] => keys.map((key) => ({ key, value: `v-${key}` }));
const shape = (cards: EditCard[]) => cards.map((card) => [card.group, card.rows.map((r) => r.key)]);

describe('settingGroupOf', () => {
  it.each([
    ['pipo_mood', 'pet'],
    ['pipo_pet_enabled', 'feature_flags'],
    ['accs_low_balance_usd', 'accs_health'],
    ['accs_select_grace', 'accs_health'],
    ['accs_login_user', 'accs_login'],
    ['accs_restock_min', 'accs_restock'],
    ['accs_token', 'accs_sync'],
    ['admin_email', 'general'],
    ['  api_key  ', 'general'],
    ['github_token', 'external_api'],
    ['customer_service_enabled', 'feature_flags'],
    ['direct_mode', 'feature_flags'],
    ['resend_api_key', 'email'],
    ['tron_address', 'wallet'],
    ['llm:model', 'support'],
    ['ai_auto_handoff_after', 'support'],
    ['holiday_copy', 'pet'],
    ['proxy_pool', 'proxy'],
    ['something_else', 'other'],
    ['api_key_2', 'other'],
  ])('%j → %s', (key, group) => expect(settingGroupOf(key)).toBe(group));
});

describe('cards from rows and layout', () => {
  it('places layout keys first, skips unknown and repeated keys, groups the rest by default', () => {
    const cards = buildCards(rows('pipo_a', 'admin_email', 'zeta', 'resend_key', 'accs_x'), [
      { group: 'mine', keys: ['zeta', 'ghost', 'pipo_a'] },
      { group: 'general', keys: ['pipo_a'] },
      { group: 'empty', keys: ['ghost'] },
    ]);
    expect(shape(cards)).toEqual([
      ['mine', ['zeta', 'pipo_a']],
      ['general', ['admin_email']],
      ['email', ['resend_key']],
      ['accs_sync', ['accs_x']],
    ]);
  });

  it('orders groups outside the layout by the default order, unknown names last by text', () => {
    const cards = buildCards(rows('x'), [{ group: 'zz', keys: ['x'] }]);
    expect(shape(cards)).toEqual([['zz', ['x']]]);
    const loose = buildCards(rows('b1', 'a1', 'sales_x', 'admin_email'), [
      { group: 'beta', keys: ['b1'] },
    ]);
    expect(loose.map((card) => card.group)).toEqual(['beta', 'general', 'sales', 'other']);
  });

  it('is clean as loaded and dirty after a move, an edit or a new row', () => {
    const cards = buildCards(rows('a', 'b'), null);
    const loaded = arrangementOf(cards);
    expect(isDirty(cards, loaded)).toBe(false);
    expect(isDirty(keyboardMove(cards, cards[0]!.rows[1]!.id, true), loaded)).toBe(true);
    const edited = [{ ...cards[0]!, rows: [{ ...cards[0]!.rows[0]!, value: 'new' }] }];
    expect(isDirty(edited, arrangementOf(edited))).toBe(true);
  });
});

describe('save plan', () => {
  const card = (group: string, ...edits: Array<Partial<EditCard['rows'][number]>>): EditCard => ({
    group,
    rows: edits.map((edit, at) => ({
      id: `r${group}${at}`,
      originalKey: '',
      key: '',
      value: '',
      storedValue: '',
      ...edit,
    })),
  });

  it('writes a renamed key before deleting the old one, then sends the layout', () => {
    const plan = planSave([
      card('general', { originalKey: 'a', key: ' b ', value: '1', storedValue: '1' }),
      card('other', { originalKey: 'same', key: 'same', value: 'x', storedValue: 'x' }),
      card('pet', { key: 'fresh', value: 'v' }),
      card('empty'),
    ]);
    expect(plan).toEqual({
      ok: true,
      steps: [
        { kind: 'set', key: 'b', value: '1' },
        { kind: 'delete', key: 'a' },
        { kind: 'set', key: 'fresh', value: 'v' },
      ],
      layout: [
        { group: 'general', keys: ['b'] },
        { group: 'other', keys: ['same'] },
        { group: 'pet', keys: ['fresh'] },
      ],
    });
  });

  it.each([
    [[card('g', { key: 'k' }), card('h', { key: ' k ' })], { problem: 'duplicate', key: 'k' }],
    [[card('g', { key: '   ' })], { problem: 'emptyKey', key: '' }],
  ])('refuses %#', (cards, refusal) => expect(planSave(cards)).toEqual({ ok: false, ...refusal }));

  it('sends a secret only when typed anew and will not rename one blind', () => {
    const secret = { originalKey: 'api_key', key: 'api_key', secret: { tail: '1234' } };
    expect(planSave([card('g', secret)])).toMatchObject({ ok: true, steps: [] });
    expect(planSave([card('g', { ...secret, value: 'typed' })])).toMatchObject({
      steps: [{ kind: 'set', key: 'api_key', value: 'typed' }],
    });
    expect(planSave([card('g', { ...secret, key: 'api_key2' })])).toEqual({
      ok: false,
      problem: 'secretRetype',
      key: 'api_key',
    });
  });

  it('never puts a secret value into a row, whatever the reply carries', () => {
    const [only] = buildCards([{ key: 'api_key', value: 'leaked', secret: true, tail: '9z' }], []);
    expect(only!.rows[0]).toMatchObject({ value: '', storedValue: '', secret: { tail: '9z' } });
  });
});

describe('moving rows', () => {
  const boxes = [
    { top: 0, bottom: 100, rowMids: [25, 75] },
    { top: 140, bottom: 240, rowMids: [165] },
    { top: 280, bottom: 300, rowMids: [] },
  ];
  it.each([
    [0, 60, { card: 0, index: 1 }],
    [0, 106, { card: 0, index: 2 }], // within the 8 px margin: stays in its card
    [0, 115, { card: 0, index: 2 }], // beyond it, but above the midpoint of the gap
    [0, 125, { card: 1, index: 0 }],
    [0, 200, { card: 1, index: 1 }],
    [1, -30, { card: 0, index: 0 }],
    [0, 900, { card: 2, index: 0 }],
  ])('from card %i at y=%i → %j', (current, y, target) =>
    expect(rowDropTarget(boxes, current, y)).toEqual(target),
  );

  it('moves over a card edge from the keyboard, and not past the ends', () => {
    const cards = buildCards(rows('admin_email', 'resend_a', 'resend_b'), null);
    const id = cards[1]!.rows[0]!.id;
    const up = keyboardMove(cards, id, true);
    expect(shape(up)).toEqual([
      ['general', ['admin_email', 'resend_a']],
      ['email', ['resend_b']],
    ]);
    const top = keyboardMove(cards, cards[0]!.rows[0]!.id, true);
    expect(shape(top)).toEqual(shape(cards));
  });
});

describe('proxy form', () => {
  const form = (over: Partial<ReturnType<typeof proxyFormOf>>) => ({ ...proxyFormOf(), ...over });
  it('splits the pool at commas and line breaks and keeps masked entries as they are', () => {
    const sent = proxyToSend(
      form({ pool: 'http://a:1, socks5://b:2\n\n  http://u:••••@c:3  \n,' }),
    );
    expect(sent?.pool).toEqual(['http://a:1', 'socks5://b:2', 'http://u:••••@c:3']);
  });

  it.each([
    [{ cf1106MaxRetries: '-1' }, true],
    [{ cf1106MaxRetries: '-2' }, false],
    [{ cf1106MaxRetries: '1000' }, true],
    [{ maxFailures: '0' }, false],
    [{ maxFailures: '50' }, true],
    [{ cooldownMs: '86400001' }, false],
    [{ cooldownMs: '1.5' }, false],
    [{ cooldownMs: '' }, false],
  ])('%j accepted: %s', (over, accepted) =>
    expect(proxyToSend(form(over)) !== null).toBe(accepted),
  );

  it('shows the defaults, then the stored values with missing scopes defaulted', () => {
    expect(proxyFormOf()).toMatchObject({ cooldownMs: '600000', maxFailures: '1', pool: '' });
    expect(proxyFormOf({ pool: ['a', 'b'], scopes: { pet: true } })).toMatchObject({
      pool: 'a\nb',
      scopes: { accsmarket: true, pet: true, agent: false },
    });
  });
});
