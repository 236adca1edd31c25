import { mutation, query } from './define';

/** A standard product of the shop as its order form shows it. */
export interface StandardProduct {
  title: string;
  title_en?: string | null;
  /** Delivery label, for example "自动发货". */
  pay_type: string;
  /** Stock. */
  num: number;
  /** Unit price in yuan. */
  price: number;
  /** Former price in yuan, shown when above 0. */
  origin_price?: number | null;
  /** Markdown descriptions. */
  content?: string | null;
  content_en?: string | null;
}

/** A shop product in the console's list and editor. */
export interface AdminShopProduct {
  id: number;
  title: string;
  title_en?: string | null;
  /** Yuan. */
  price: number;
  origin_price: number;
  num: number;
  image: string;
  pay_type: string;
  category?: string | null;
  subcategory?: string | null;
  supplier_category?: string | null;
  content: string;
  content_en?: string | null;
  /** JSON text: the description segments. */
  content_segments?: string | null;
  /** JSON text: an array of keyword strings. */
  keywords?: string | null;
}

/** Saving from the product editor: creates, or updates when `id` is given. */
export interface SaveProductInput {
  id?: number;
  title: string;
  title_en: string | null;
  num: number;
  price: number;
  origin_price: number;
  image: string;
  pay_type: string;
  content: string;
  content_en: string | null;
  /** JSON text of the segments. */
  content_segments: string | null;
  /** Always "[]": the editor never writes delivery keys. */
  kami: string;
  /** JSON text, indented by two spaces. */
  keywords: string;
}

export const products = {
  /** Input: the product number. */
  byId: query<number, { item?: StandardProduct | null }>(),
  listForAdmin: query<void, { items: AdminShopProduct[]; rate?: number }>(),
  create: mutation<SaveProductInput, { id: number }>(),
};
