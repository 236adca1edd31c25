// Plain rules of the categories panel: codes, typed numbers, overrides and list order.

import type { ContentOverrides, SourcingMode } from '../../core/rpc/contract/common';
import type { DirectOpsConfig } from '../../core/rpc/contract/settings';
import type { Supplier } from '../../core/rpc/contract/suppliers';
import type {
  AdminCategory,
  AdminSubcategory,
  UpsertCategoryInput,
  SupplierLink,
  UpsertSubcategoryInput,
} from '../../core/rpc/contract/categories';
import type { AdminLanguage } from '../i18n/AdminMessages';

/** Platforms that only group others: their content is set per subcategory. */
export const UMBRELLA_CODES: readonly string[] = ['games', 'other-accounts', 'other-emails'];

export const isUmbrella = (code: string) => UMBRELLA_CODES.includes(code);

/** Lower case, every run of other characters one "-", no "-" at either end. */
export function slugify(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
}

/** A promoted subcategory's code preset: its own code, or its English name when that gives none. */
export const promoteSlug = (code: string, labelEn: string) => slugify(code) || slugify(labelEn);

export const validPlatformCode = (code: string) => /^[A-Za-z0-9_-]+$/.test(code.trim());

/** BuyAccs ids are a category, or a category and a subcategory joined by ":"; empty unlinks. */
export const validBuyaccsId = (value: string) => /^(\d+(:\d+)?)?$/.test(value.trim());

export const BUYACCS_ID_ERROR =
  'buyaccs 须填「大类:子分类」(如 19:1)或纯「大类」(如 70),可点 🌳 从分类树选择';

const typedNumber = (text: string) => Number(text.trim());

/** A typed count: truncated, never below 0, 0 when it is no number. */
export function countOrZero(text: string): number {
  const n = typedNumber(text);
  return Number.isFinite(n) ? Math.max(0, Math.trunc(n)) : 0;
}

/** A typed minimum or step: truncated, never below 1, 1 when it is no number. */
export function countAtLeastOne(text: string): number {
  const n = typedNumber(text);
  return Number.isFinite(n) ? Math.max(1, Math.trunc(n)) : 1;
}

/** A stored override text read leniently: anything but a JSON object means no override. */
export function parseOverrides(text: string | null | undefined): ContentOverrides {
  if (!text) return {};
  try {
    const value: unknown = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value)
      ? (value as ContentOverrides)
      : {};
  } catch {
    return {};
  }
}

const oneLine = (text: string) => text.replace(/\s*[\r\n]+\s*/g, ' ').trim();

/** The stored override texts in the console's language, on one line of at most 120 characters. */
export function overridePreview(text: string | null | undefined, language: AdminLanguage): string {
  const texts = Object.values(parseOverrides(text))
    .map((entry) => (language === 'zh' ? entry.zh : entry.en || entry.zh) ?? '')
    .filter(Boolean);
  return oneLine(texts.join(' ')).slice(0, 120);
}

/** The first `limit` characters of a text, on one line. */
export const clip = (text: string, limit: number) => oneLine(text).slice(0, limit);

/** "name:id" per mapping, "#id" for a supplier the list does not know, "—" for no id. */
export function linkSummary(links: readonly SupplierLink[], suppliers: readonly Supplier[]) {
  return links
    .map((link) => {
      const supplier = suppliers.find((s) => s.id === link.supplier_id);
      return `${supplier ? supplier.name : `#${link.supplier_id}`}:${link.external_cat_id || '—'}`;
    })
    .join(', ');
}

/** Milliseconds as whole minutes, 0 when the text is no number. */
export function minutesOf(msText: string): number {
  const n = Number(msText);
  return Number.isFinite(n) && msText.trim() !== '' ? Math.round(n / 60000) : 0;
}

export interface DirectOpsForm {
  directModeEnabled: boolean;
  healthCronEnabled: boolean;
  lowBalanceThresholdUsd: string;
  alertCooldownMs: string;
  selectBlockGraceMs: string;
}

export const DIRECT_OPS_DEFAULTS: DirectOpsConfig = {
  directModeEnabled: false,
  healthCronEnabled: true,
  lowBalanceThresholdUsd: 20,
  alertCooldownMs: 3_600_000,
  selectBlockGraceMs: 600_000,
};

function within(text: string, max: number): number | null {
  const n = Number(text);
  return text.trim() !== '' && Number.isFinite(n) && n >= 0 && n <= max ? n : null;
}

/** The settings to send, or null when a number is missing or out of its bounds. */
export function directOpsToSend(form: DirectOpsForm): DirectOpsConfig | null {
  const threshold = within(form.lowBalanceThresholdUsd, 100_000);
  const cooldown = within(form.alertCooldownMs, 86_400_000);
  const grace = within(form.selectBlockGraceMs, 86_400_000);
  if (threshold === null || cooldown === null || grace === null) return null;
  return {
    directModeEnabled: form.directModeEnabled,
    healthCronEnabled: form.healthCronEnabled,
    lowBalanceThresholdUsd: threshold,
    alertCooldownMs: Math.round(cooldown),
    selectBlockGraceMs: Math.round(grace),
  };
}

/** Items in the order of `ids` first, then any not mentioned, in their own order. */
export function applyOrder<T extends { id: number }>(
  items: readonly T[],
  ids: readonly number[] | null,
): T[] {
  if (!ids) return items.slice();
  const byId = new Map(items.map((item) => [item.id, item]));
  const first = ids.flatMap((id) => byId.get(id) ?? []);
  return [...first, ...items.filter((item) => !ids.includes(item.id))];
}

/** "#supplier:external" per dropped mapping, joined by ", ". */
export const droppedList = (
  links: ReadonlyArray<{ supplierId: number; externalCatId: string | null }>,
) => links.map((link) => `#${link.supplierId}:${link.externalCatId || '—'}`).join(', ');

/** The service's message when it sent one, else the fixed text. */
export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** A category's or subcategory's name in the console's language. */
export const nameIn = (entry: { label_zh: string; label_en: string }, language: AdminLanguage) =>
  (language === 'zh' ? entry.label_zh : entry.label_en) || entry.label_en || entry.label_zh;

/** What a quick switch sends: everything as stored, with one change on top. */
export function storedSubcategory(sub: AdminSubcategory): UpsertSubcategoryInput {
  return {
    id: sub.id,
    categoryId: sub.category_id,
    code: sub.code,
    labelZh: sub.label_zh,
    labelEn: sub.label_en,
    icon: sub.icon || null,
    sortOrder: sub.sort_order,
    enabled: sub.enabled,
    autoRestock: sub.auto_restock,
    restockThreshold: sub.restock_threshold,
    restockQty: sub.restock_qty,
    sourcingMode: modeOf(sub),
  };
}

export const modeOf = (sub: AdminSubcategory): SourcingMode =>
  sub.sourcing_mode === 'direct' ? 'direct' : 'pool';

/** What a category's quick switches send: the stored fields with the flag given. */
export const storedCategory = (c: AdminCategory, enabled: boolean): UpsertCategoryInput => ({
  id: c.id,
  code: c.code,
  labelZh: c.label_zh,
  labelEn: c.label_en,
  icon: c.icon,
  sortOrder: c.sort_order,
  enabled,
});
