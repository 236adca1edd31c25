// The raw settings editor's model: cards built from the stored rows, dirtiness and the save plan.
import type { SettingsCard, SettingsRow } from '../../core/rpc/contract/settings';
import { compareGroups, settingGroupOf } from './groups';

export interface EditRow {
  /** Stable across renames, so React and the drag code follow the row. */
  id: string;
  /** The stored key; empty for a row added here. */
  originalKey: string;
  key: string;
  /** For a secret row: only what staff typed anew ("" keeps the stored secret). */
  value: string;
  storedValue: string;
  /** Present on a secret row; its value never reaches the page. */
  secret?: { tail?: string; length?: number };
}

export interface EditCard {
  group: string;
  rows: EditRow[];
}

let nextId = 0;
export const newRowId = () => `new-${++nextId}`;

function editRowOf(row: SettingsRow): EditRow {
  const secret = row.secret ? { tail: row.tail ?? undefined, length: row.length } : undefined;
  return {
    id: `row:${row.key}`,
    originalKey: row.key,
    key: row.key,
    value: secret ? '' : row.value,
    storedValue: secret ? '' : row.value,
    ...(secret ? { secret } : {}),
  };
}

/** Layout cards first (each key once, only stored keys), then every other row by its group. */
export function buildCards(
  rows: readonly SettingsRow[],
  layout: readonly SettingsCard[] | null | undefined,
): EditCard[] {
  const byKey = new Map(rows.map((row) => [row.key, row]));
  const placed = new Set<string>();
  const cards = new Map<string, EditRow[]>();
  const layoutOrder: string[] = [];
  const into = (group: string, row: SettingsRow) => {
    if (!cards.has(group)) cards.set(group, []);
    cards.get(group)!.push(editRowOf(row));
    placed.add(row.key);
  };
  for (const card of layout ?? []) {
    if (!layoutOrder.includes(card.group)) layoutOrder.push(card.group);
    for (const key of card.keys) {
      const row = byKey.get(key);
      if (row && !placed.has(key)) into(card.group, row);
    }
  }
  for (const row of rows) if (!placed.has(row.key)) into(settingGroupOf(row.key), row);

  const rank = (group: string) => {
    const at = layoutOrder.indexOf(group);
    return at < 0 ? layoutOrder.length : at;
  };
  return [...cards.keys()]
    .sort((a, b) => rank(a) - rank(b) || compareGroups(a, b))
    .map((group) => ({ group, rows: cards.get(group)! }));
}

/** The arrangement alone: which row sits where. */
export const arrangementOf = (cards: readonly EditCard[]) =>
  cards.map((card) => `${card.group}:${card.rows.map((row) => row.id).join(',')}`).join('|');

export const rowChanged = (row: EditRow) =>
  row.originalKey === '' ||
  row.key !== row.originalKey ||
  (row.secret ? row.value !== '' : row.value !== row.storedValue);

export function isDirty(cards: readonly EditCard[], loadedArrangement: string): boolean {
  return (
    cards.some((card) => card.rows.some(rowChanged)) || arrangementOf(cards) !== loadedArrangement
  );
}

export type SaveStep =
  { kind: 'set'; key: string; value: string } | { kind: 'delete'; key: string };

export type SavePlan =
  | { ok: true; steps: SaveStep[]; layout: SettingsCard[] }
  | { ok: false; problem: 'emptyKey' | 'duplicate' | 'secretRetype'; key: string };

/**
 * What Save sends, in order: new and changed rows card by card (a renamed row under its new key,
 * then its old key removed), then the layout. A secret whose value was not typed anew cannot move
 * to another key, since the page never holds the stored value.
 */
export function planSave(cards: readonly EditCard[]): SavePlan {
  const seen = new Set<string>();
  for (const card of cards) {
    for (const row of card.rows) {
      const key = row.key.trim();
      if (!key) return { ok: false, problem: 'emptyKey', key: '' };
      if (seen.has(key)) return { ok: false, problem: 'duplicate', key };
      seen.add(key);
    }
  }
  const steps: SaveStep[] = [];
  for (const card of cards) {
    for (const row of card.rows) {
      if (!rowChanged(row)) continue;
      const key = row.key.trim();
      const renamed = row.originalKey !== '' && key !== row.originalKey;
      if (row.secret && row.value === '') {
        if (renamed) return { ok: false, problem: 'secretRetype', key: row.originalKey };
        continue;
      }
      steps.push({ kind: 'set', key, value: row.value });
      if (renamed) steps.push({ kind: 'delete', key: row.originalKey });
    }
  }
  const layout = cards
    .map((card) => ({
      group: card.group,
      keys: card.rows.map((row) => row.key.trim()).filter(Boolean),
    }))
    .filter((card) => card.keys.length > 0);
  return { ok: true, steps, layout };
}

/** `cards` with row `id` taken out and put into card `to` at `index`. */
export function moveRow(cards: readonly EditCard[], id: string, to: number, index: number) {
  const row = cards.flatMap((card) => card.rows).find((one) => one.id === id);
  if (!row || !cards[to]) return cards.slice();
  const without = cards.map((card) => ({
    ...card,
    rows: card.rows.filter((one) => one.id !== id),
  }));
  const rows = without[to]!.rows;
  rows.splice(Math.max(0, Math.min(index, rows.length)), 0, row);
  return without;
}

/** Alt+Arrow from the keyboard: one place up or down, over a card's edge into the next card. */
export function keyboardMove(cards: readonly EditCard[], id: string, up: boolean): EditCard[] {
  const from = cards.findIndex((card) => card.rows.some((row) => row.id === id));
  if (from < 0) return cards.slice();
  const at = cards[from]!.rows.findIndex((row) => row.id === id);
  const last = cards[from]!.rows.length - 1;
  if (up && at > 0) return moveRow(cards, id, from, at - 1);
  if (!up && at < last) return moveRow(cards, id, from, at + 1);
  if (up && from > 0) return moveRow(cards, id, from - 1, cards[from - 1]!.rows.length);
  if (!up && from < cards.length - 1) return moveRow(cards, id, from + 1, 0);
  return cards.slice();
}
