import type { TimeValue } from './common';
import { infinite, query, type Page, type RpcCursor } from './define';

export type ReconcileChannel = 'balance' | 'weixin' | 'onchain' | 'nowpayments';
export type ReconcileFulfillStatus = 'processing' | 'delivered' | 'failed' | 'refunded';

export interface ReconcileRow {
  /** Internal order id: the key of the detail, not the order number. */
  id: number;
  orderId: string;
  email: string;
  productTitle?: string | null;
  num: number;
  paymentType: string;
  fulfillStatus: string;
  sellUsd: number;
  /** Absent when nothing was bought from the supplier. */
  costUsd?: number | null;
  profitUsd?: number | null;
  accsPlatformOrder?: string | null;
  createdAt: TimeValue;
}

export interface ReconcileListInput {
  channel?: ReconcileChannel;
  fulfillStatus?: ReconcileFulfillStatus;
  /** YYYY-MM-DD. */
  from?: string;
  to?: string;
  limit: number;
  cursor?: RpcCursor;
}

export interface ReconcilePage extends Page<ReconcileRow> {
  /** First page only: figures over the whole filter. */
  summary?: { orderCount: number; sellTotal: number; costTotal: number; profitTotal: number };
}

export interface SupplierPurchase {
  id: number;
  linkType: 'live' | 'snapshot';
  accsOrderId?: string | null;
  /** `status` 1 means active. */
  account?: { email: string; balance: number; status: number } | null;
  partnerId?: number | string | null;
  quantity: number;
  unitPrice: number;
  totalPrice: number;
  /** "balance" or a network name. */
  paidNetwork?: string | null;
  status: string;
  deliveredAt?: TimeValue | null;
  cryptoCurrency?: string | null;
  cryptoAmount?: number | null;
}

export interface ReconcileDetail {
  snapshot?: { costUsd: number; supplierOrderNo?: string | null } | null;
  supplierOrders: SupplierPurchase[];
}

export const reconcile = {
  list: infinite<ReconcileListInput, ReconcilePage>(),
  /** `orderId` is the row's internal `id`. */
  detail: query<{ orderId: number }, ReconcileDetail>(),
};
