import type {
  LogicalVariant,
  LogicalVariantMember,
  PricingMode,
} from '../../../core/rpc/contract/categories';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import type { AdminLanguage } from '../../i18n/AdminMessages';

// The plain rules of the variants section, kept apart from the screen so they read as tables.

export const PAGE_SIZE = 20;
// While one variant is being looked for, the whole subcategory fits on the first page.
export const FOCUS_PAGE_SIZE = 300;
export const HIGH_CONFIDENCE = 0.8;
export const EXTRACT_BATCH = 40;

const blank = (text: string | null | undefined): text is null | undefined | '' =>
  !text || !text.trim();

const firstFilled = (...texts: Array<string | null | undefined>): string | undefined =>
  texts.find((text) => !blank(text))?.trim();

/** The name a row shows: its own label, else the primary member's titles, else "lv#id". */
export function displayName(variant: LogicalVariant, language: AdminLanguage): string {
  const primary = variant.members[0];
  const name =
    language === 'zh'
      ? firstFilled(variant.labelZh, primary?.titleZh, primary?.title)
      : firstFilled(variant.labelEn, primary?.title, primary?.titleZh);
  return name ?? `lv#${variant.id}`;
}

const memberOut = (member: LogicalVariantMember) => member.soldOut || !member.enabled;

/**
 * No stock at all, or no member that could deliver. A variant without members has nothing to
 * judge by the second rule, so only its stock counts.
 */
export function isSoldOut(variant: LogicalVariant): boolean {
  if (variant.stockPool + variant.stockDirect <= 0) return true;
  return variant.members.length > 0 && variant.members.every(memberOut);
}

/** " · $1.5 ~ $3" after the stock figures; empty without a cheapest cost. */
export function costRange(variant: LogicalVariant): string {
  if (variant.minCost == null) return '';
  const dearer =
    variant.maxCost != null && variant.maxCost !== variant.minCost ? ` ~ $${variant.maxCost}` : '';
  return ` · $${variant.minCost}${dearer}`;
}

export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize));
}

const PRICING_CYCLE: PricingMode[] = ['max', 'min', 'median', 'manual'];

export function nextPricingMode(mode: PricingMode): PricingMode {
  const at = PRICING_CYCLE.indexOf(mode);
  return PRICING_CYCLE[(at + 1) % PRICING_CYCLE.length]!;
}

/** A supplier's name by its code, or the code itself for one the list does not know. */
export function supplierName(suppliers: Supplier[], code: string): string {
  return suppliers.find((supplier) => supplier.code === code)?.name || code;
}

/** The sort order as typed: truncated, 0 for anything that is not a number. */
export function parseSortOrder(text: string): number {
  const value = Math.trunc(Number(text));
  return Number.isFinite(value) && text.trim() !== '' ? value : 0;
}

/** A manual cost basis as typed; undefined for a blank field, never below 0. */
export function parseManualCost(text: string): number | undefined {
  if (!text.trim()) return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? Math.max(0, value) : 0;
}

export function hasMember(variant: LogicalVariant, externalId: number): boolean {
  return variant.members.some((member) => member.externalId === externalId);
}

/** What dragging the row carries: its primary member, or the variant itself without one. */
export function dragId(variant: LogicalVariant): number {
  return variant.members[0]?.externalId ?? variant.id;
}

/** What the move dialog needs of a variant: its primary member (0 when none), id and size. */
export function movingVariant(variant: LogicalVariant) {
  return {
    externalId: variant.members[0]?.externalId ?? 0,
    lvId: variant.id,
    memberCount: variant.memberCount,
  };
}

export interface MergeGroup {
  groupingKey: string;
  label?: string | null;
  confidence: number;
  members: Array<{ supplierCode: string; externalId: number; cost?: number | null }>;
}

export function highConfidence(groups: MergeGroup[]): MergeGroup[] {
  return groups.filter((group) => group.confidence >= HIGH_CONFIDENCE);
}

export function formatConfidence(value: number): string {
  return value.toFixed(2);
}
