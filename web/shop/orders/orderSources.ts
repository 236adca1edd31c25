import type { OrderRecord } from '../../core/rpc/contract/orders';
import type { StandardProduct } from '../../core/rpc/contract/products';

export type { OrderRecord };

/** The three product fields an order card shows. */
export interface StandardProductSummary {
  title: string;
  title_en: string;
  pay_type: string;
}

/** The product part of an order page; empty texts when the product is gone. */
export function productSummary(item: StandardProduct | null | undefined): StandardProductSummary {
  return {
    title: item?.title ?? '',
    title_en: item?.title_en ?? '',
    pay_type: item?.pay_type ?? '',
  };
}
