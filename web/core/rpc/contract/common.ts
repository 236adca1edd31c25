/** Shapes that several namespaces share. */

/** Languages the shop writes mails and texts in. */
export type ShopLocale = 'zh' | 'en' | 'ja' | 'ko';

/**
 * A point in time as the service sends it where only "a time" is promised: ISO text, epoch
 * milliseconds, or a date restored by the payload format. Screens hand it to `new Date`.
 */
export type TimeValue = string | number | Date;

/** One bilingual block of a product description; the id stays stable across edits. */
export interface ContentSegment {
  id: string;
  zh: string;
  en: string;
}

/** Per-language replacement texts of one description segment. */
export interface SegmentOverride {
  zh?: string;
  en?: string;
  ja?: string;
  ko?: string;
}

/** Segment id → its replacement texts; only overridden segments are present. */
export type ContentOverrides = Record<string, SegmentOverride>;

/** `sourcingMode` of subcategories and variants: sell from the local pool or buy live. */
export type SourcingMode = 'pool' | 'direct';

/** Supplier-side item id; a number for every supplier we know, text for safety. */
export type ExternalId = number | string;
