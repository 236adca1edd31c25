import type { AdminShopProduct } from '../../../core/rpc/contract/products';
import { formatKeywords } from './segments';

/** The editor's text fields, as typed. */
export interface EditorFields {
  title: string;
  title_en: string;
  price: string;
  origin_price: string;
  image: string;
  pay_type: string;
  num: string;
  keywords: string;
}

export const PAY_TYPE_AUTO = '自动发货';

export function fieldsOf(product: AdminShopProduct | null | undefined): EditorFields {
  if (!product) {
    return {
      title: '',
      title_en: '',
      price: '0.00',
      origin_price: '0.00',
      image: '',
      pay_type: PAY_TYPE_AUTO,
      num: '0',
      keywords: '[]',
    };
  }
  return {
    title: product.title ?? '',
    title_en: product.title_en ?? '',
    price: String(product.price ?? 0),
    origin_price: String(product.origin_price ?? 0),
    image: product.image ?? '',
    pay_type: product.pay_type || PAY_TYPE_AUTO,
    num: String(product.num ?? 0),
    keywords: formatKeywords(product.keywords || '[]') ?? product.keywords ?? '[]',
  };
}
