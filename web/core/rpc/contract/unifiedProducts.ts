import type { ContentSegment, ExternalId, SourcingMode } from './common';
import { infinite, mutation, query, type Page, type RpcCursor } from './define';

/** One product of the storefront catalogue. */
export interface CatalogueItem {
  /** "d-" + number for the shop's own products, "a-" + number for partner products. */
  id: string;
  title: string;
  titleEn?: string | null;
  /** Platform code. */
  category?: string | null;
  subcategory?: string | null;
  payType?: string | null;
  /** "accs" for partner products. */
  source: string;
  totalStock: number;
  /** US dollars. */
  minPrice: number;
  maxPrice?: number | null;
  icon?: string | null;
  rating: number;
  /** Percent. */
  rejectRate: number;
}

export interface CatalogueSnapshot {
  items: CatalogueItem[];
  /** Yuan per US dollar. */
  rate?: number;
  auditMode?: boolean;
}

/** A platform and its subcategories, as the filters and pickers list them. */
export interface CategoryGroup {
  platform: string;
  labelZh?: string;
  labelEn?: string;
  productCount?: number;
  subcategories: Array<{
    subcategory: string;
    labelZh: string;
    labelEn: string;
    labelJa?: string | null;
    labelKo?: string | null;
    productCount?: number;
  }>;
}

/** A concrete offer of a social product type. */
export interface ProductVariant {
  externalId: ExternalId;
  logicalVariantId?: number | string | null;
  labelZh: string;
  labelEn: string;
  labelJa?: string | null;
  labelKo?: string | null;
  descZh?: string | null;
  descEn?: string | null;
  /** US dollars. */
  sellPrice?: number;
  originPrice?: number | null;
  stock?: number;
  /** Most units one order may take; `stock` when absent. */
  maxOrderableQty?: number | null;
  sourcingMode?: SourcingMode | null;
  poolStock?: number;
  directStock?: number;
}

/** A purchasable type (subcategory) of a social product. */
export interface ProductType {
  subcategory: string;
  labelZh: string;
  labelEn: string;
  labelJa?: string | null;
  labelKo?: string | null;
  content?: string | null;
  contentEn?: string | null;
  contentJa?: string | null;
  contentKo?: string | null;
  /** US dollars. */
  sellPrice: number;
  originPrice?: number | null;
  /** Supplier cost in US dollars (console). */
  cost?: number | null;
  stock: number;
  poolStock?: number;
  directStock?: number;
  minOrderQty?: number | null;
  orderStep?: number | null;
  variants: ProductVariant[];
}

/** The detail behind a shop product key; `kind` "social" picks the social order form. */
export interface ProductDetail {
  kind: string;
  title?: string;
  titleEn?: string | null;
  icon?: string | null;
  category?: string | null;
  rate?: number;
  descriptionMd?: string | null;
  descriptionMdEn?: string | null;
  descriptionMdJa?: string | null;
  descriptionMdKo?: string | null;
  subcategories?: ProductType[];
}

export interface PartnerProduct {
  item: {
    title: string;
    titleEn?: string | null;
    icon?: string | null;
    category?: string | null;
    subcategory?: string | null;
    totalStock: number;
    /** US dollars. */
    minPrice: number;
    maxPrice?: number | null;
    rating?: number;
    rejectRate?: number;
  };
  rate?: number;
}

/** A row of the console's product list. */
export interface UnifiedProduct {
  /** "d-" + number for shop products; other prefixes for supplier-listed ones. */
  id: string;
  source: 'domestic' | 'accs';
  title: string;
  titleEn?: string | null;
  category: string;
  subcategory?: string | null;
  supplierCategory?: string | null;
  supplierId: number | null;
  /** US dollars (supplier-listed products). */
  price?: number;
  stock?: number;
  bindingCount?: number;
  markupRatio?: number;
  originRatio?: number;
  introOverride?: string | null;
}

export interface UnifiedProductListInput {
  source: 'all' | 'domestic' | 'accs';
  category?: string;
  /** A supplier id, or "none" for products without one. */
  supplierId?: number | 'none';
  search?: string;
  limit: number;
  cursor?: RpcCursor;
}

export interface UnifiedProductPage extends Page<UnifiedProduct> {
  /** First page only. */
  total?: number;
  /** First page only: yuan per US dollar. */
  rate?: number;
}

export interface ProductBinding {
  id: number;
  category: string;
  subcategory?: string | null;
  categoryLabelZh?: string;
  categoryLabelEn?: string;
  subcategoryLabelZh?: string;
  subcategoryLabelEn?: string;
  supplierId: number;
  supplierName?: string | null;
  /** Absent: every variant. */
  variantExternalId?: ExternalId | null;
  variantLabelZh?: string;
  variantLabelEn?: string;
  isPrimary: boolean;
}

export interface SetSupplierInput {
  id: string;
  supplierId: number | null;
  introOverride?: string;
  markupRatio?: number;
  originRatio?: number;
}

export interface AiCreateProductInput {
  titleZh: string;
  titleEn: string | null;
  image: string;
  segments: ContentSegment[];
  keywords: string[];
  markupRatio: number;
  originRatio: number;
  binding: {
    supplierId: number;
    category: string;
    subcategory: string;
    /** null binds every variant. */
    variantExternalId: ExternalId | null;
  };
}

export const unifiedProducts = {
  baseProducts: query<void, CatalogueSnapshot>(),
  categories: query<void, CategoryGroup[]>(),
  /** Input: the product key as text ("d-12", "12"). */
  baseProductDetail: query<string, ProductDetail | null>(),
  /** `id` is "a-" + the partner product number. */
  byId: query<{ id: string }, PartnerProduct>(),
  listForAdmin: infinite<UnifiedProductListInput, UnifiedProductPage>(),
  setSupplier: mutation<SetSupplierInput, unknown>(),
  setSupplierByCategory: mutation<
    { category: string; supplierId: number | null },
    { count: number }
  >(),
  /** Shop product numbers in their new order. */
  reorderProducts: mutation<{ ids: number[] }, unknown>(),
  listProductBindings: query<{ productId: number }, ProductBinding[]>(),
  addProductBinding: mutation<
    {
      productId: number;
      supplierId: number;
      category: string;
      /** null binds the whole platform. */
      subcategory: string | null;
      /** null binds every variant. */
      logicalVariantId: number | null;
    },
    unknown
  >(),
  removeProductBinding: mutation<{ id: number }, unknown>(),
  aiCreateProduct: mutation<AiCreateProductInput, { id: number }>(),
};
