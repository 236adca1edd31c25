import type { ContentOverrides, ContentSegment, ExternalId, SourcingMode } from './common';
import { mutation, query } from './define';

/** A platform as the storefront lists it. */
export interface PublicCategory {
  code: string;
  icon: string;
  labelZh: string;
  labelEn: string;
  labelJa?: string | null;
  labelKo?: string | null;
}

export interface SupplierLink {
  id: number;
  supplier_id: number;
  /** Supplier-side category id. */
  external_cat_id: string | null;
  enabled: boolean;
}

export interface AdminSubcategory {
  id: number;
  category_id: number;
  /** Equal to the supplier-side subcategory name, for example "Aged". */
  code: string;
  label_zh: string;
  label_en: string;
  label_ja?: string | null;
  label_ko?: string | null;
  /** Empty: the category's icon is inherited. */
  icon: string | null;
  sort_order: number;
  enabled: boolean;
  auto_restock: boolean;
  restock_threshold: number;
  restock_qty: number;
  /** Anything but "direct" counts as "pool". */
  sourcing_mode: string;
  /** JSON text of `ContentOverrides`; read leniently. */
  content_override?: string | null;
  supplier_links: SupplierLink[];
}

export interface AdminCategory {
  id: number;
  code: string;
  label_zh: string;
  label_en: string;
  label_ja?: string | null;
  label_ko?: string | null;
  icon: string;
  sort_order: number;
  enabled: boolean;
  /** JSON text of `ContentOverrides`; read leniently. */
  content_override?: string | null;
  subcategories: AdminSubcategory[];
}

export interface UpsertCategoryInput {
  /** Absent to create. */
  id?: number;
  code: string;
  labelZh: string;
  labelEn: string;
  /** Only the editor's save sends the Japanese and Korean names. */
  labelJa?: string;
  labelKo?: string;
  icon: string;
  sortOrder: number;
  enabled: boolean;
}

export interface UpsertSubcategoryInput {
  /** Absent to create. */
  id?: number;
  categoryId: number;
  code: string;
  labelZh: string;
  labelEn: string;
  labelJa?: string;
  labelKo?: string;
  icon?: string | null;
  sortOrder: number;
  enabled: boolean;
  // Creating a subcategory sends only names, order and the flag; the editor sends the rest.
  autoRestock?: boolean;
  restockThreshold?: number;
  restockQty?: number;
  sourcingMode?: SourcingMode;
}

export interface PromoteSubcategoryInput {
  subcategoryId: number;
  code: string;
  labelZh: string;
  labelEn: string;
  /** Only when the new platform is split into groups. */
  plan?: {
    mode: 'groups';
    groups: Array<{ code: string; labelZh: string; labelEn: string; externalIds: ExternalId[] }>;
  };
}

export interface MergeCategoryResult {
  movedSubs: number;
  movedProducts: number;
  /** Mappings that could not survive a collapse. */
  droppedLinks: Array<{ supplierId: number; externalCatId: string | null }>;
}

export type LogicalVariantFilter = 'all' | 'merged' | 'single' | 'pending';
export type PricingMode = 'max' | 'min' | 'median' | 'manual';

export interface LogicalVariantMember {
  externalId: number;
  supplierCode: string;
  title: string;
  titleZh?: string | null;
  /** US dollars. */
  cost: number;
  localPool: number;
  directStock: number;
  soldOut: boolean;
  enabled: boolean;
  locked: boolean;
}

export interface LogicalVariant {
  id: number;
  enabled: boolean;
  labelZh?: string | null;
  labelEn?: string | null;
  descZh?: string | null;
  descEn?: string | null;
  sortOrder: number;
  /** null inherits the subcategory's mode. */
  sourcingMode: SourcingMode | null;
  pricingMode: PricingMode;
  manualCost: number | null;
  priceCost: number | null;
  minCost: number | null;
  maxCost: number | null;
  stockPool: number;
  stockDirect: number;
  memberCount: number;
  /** Priority order; the first is the primary. */
  members: LogicalVariantMember[];
  /** "pending_review" marks a grouping awaiting confirmation. */
  status?: string | null;
}

export interface LogicalVariantListInput {
  category: string;
  subcategory: string;
  /** From 1. */
  page?: number;
  pageSize: number;
  filter?: LogicalVariantFilter;
  supplierCode?: string;
  search?: string;
}

export interface LogicalVariantList {
  items: LogicalVariant[];
  total: number;
  counts: Record<LogicalVariantFilter, number>;
  supplierFacets: Array<{ code: string; count: number }>;
}

export interface PendingLogicalVariant {
  id: number;
  members: Array<{ supplierCode: string; externalId: number }>;
  labelZh?: string | null;
  labelEn?: string | null;
  /** Set when the suggestion joins an existing logical variant. */
  targetLabel?: string | null;
  targetLvId?: number | null;
  /** 0 to 1. */
  confidence?: number | null;
}

export interface SetLogicalVariantDisplayInput {
  id: number;
  // Members left out stay unchanged on the service.
  enabled?: boolean;
  sortOrder?: number;
  labelZh?: string;
  labelEn?: string;
  descZh?: string;
  descEn?: string;
  manualCost?: number | null;
  pricingMode?: PricingMode;
  sourcingMode?: SourcingMode | null;
}

/** A catalogue entry that overrides a description segment. */
export interface SegmentRef {
  kind: 'category' | 'subcategory';
  nameZh: string;
  nameEn: string;
}

interface CodesInput {
  category: string;
  subcategory: string;
}

export const categories = {
  publicList: query<void, PublicCategory[]>(),
  listAdmin: query<void, AdminCategory[]>(),
  upsertCategory: mutation<UpsertCategoryInput, { id: number }>(),
  /** Input: the category id. */
  removeCategory: mutation<number, unknown>(),
  reorderCategories: mutation<{ ids: number[] }, unknown>(),
  upsertSubcategory: mutation<UpsertSubcategoryInput, unknown>(),
  /** Input: the subcategory id. */
  removeSubcategory: mutation<number, unknown>(),
  reorderSubcategories: mutation<{ categoryId: number; ids: number[] }, unknown>(),
  setCategoryContent: mutation<{ id: number; overrides: ContentOverrides }, unknown>(),
  setSubcategoryContent: mutation<{ id: number; overrides: ContentOverrides }, unknown>(),
  /** The base product's description segments of a platform code. */
  baseSegments: query<{ category: string }, { segments: ContentSegment[] }>(),
  setSupplierLink: mutation<
    { subcategoryId: number; supplierId: number; externalCatId: string | null; enabled: boolean },
    unknown
  >(),
  /** Input: the link id. */
  removeSupplierLink: mutation<number, unknown>(),
  promoteSubcategory: mutation<
    PromoteSubcategoryInput,
    { categoryId: number; movedProducts: number }
  >(),
  mergeCategoryInto: mutation<
    { sourceCategoryId: number; targetCategoryId: number; mode: 'collapse' | 'preserve' },
    MergeCategoryResult
  >(),
  moveSubcategoryToCategory: mutation<
    { subcategoryId: number; targetCategoryId: number },
    { movedProducts: number; renamed: boolean; newCode: string }
  >(),
  moveVariantToSubcategory: mutation<
    { externalId: ExternalId; targetSubcategoryId: number },
    unknown
  >(),
  moveLogicalVariantToSubcategory: mutation<
    { lvId: number; targetSubcategoryId: number },
    unknown
  >(),
  listLogicalVariants: query<LogicalVariantListInput, LogicalVariantList>(),
  bulkSetLogicalVariantSourcing: mutation<
    CodesInput & { mode: SourcingMode | null; supplierCode?: string },
    unknown
  >(),
  bulkSetLogicalVariantDisplay: mutation<
    CodesInput & { enabled: boolean; supplierCode?: string },
    unknown
  >(),
  setLogicalVariantDisplay: mutation<SetLogicalVariantDisplayInput, unknown>(),
  setMemberPrimary: mutation<{ externalId: number }, unknown>(),
  setMemberLocked: mutation<{ externalId: number; locked: boolean }, unknown>(),
  removeMemberFromLv: mutation<{ externalId: number }, unknown>(),
  listPendingLogicalVariants: query<CodesInput, { items: PendingLogicalVariant[] }>(),
  /** Segment id → the entries that override it. */
  segmentRefs: query<{ productId: number }, { refs: Record<string, SegmentRef[]> }>(),
};
