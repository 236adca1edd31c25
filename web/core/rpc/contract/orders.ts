import type { ExternalId, TimeValue } from './common';
import { mutation, query, type RpcCursor } from './define';

export interface RecentPurchase {
  /** Already masked by the service; may be missing. */
  email?: string | null;
  num: number;
  product: { title: string; title_en?: string | null };
}

/** What an order form sends. The social form adds the type and variant members. */
export interface OrderRequest {
  product_id: number;
  num: number;
  email: string;
  /** "微信" (WeChat Pay) or "crypto". */
  payment: string;
  subcategory?: string;
  variantExternalId?: ExternalId;
  logicalVariantId?: number | string;
  /** Only when paying by crypto. */
  payCurrency?: string;
  locale: string;
}

/** The created order with its payment details: WeChat members or crypto members. */
export interface CreatedOrder {
  order_id: string;
  qrcode_url?: string;
  pay_url?: string | null;
  pay_address?: string;
  pay_amount?: number;
  pay_currency?: string;
  pay_network?: string;
  payin_extra_id?: string | null;
  remaining_seconds?: number;
}

/** An order looked up by its number. */
export interface OrderRecord {
  order_id: string;
  product_id: number;
  num: number;
  email: string;
  /** Unit price in yuan. */
  price: number;
  payment_usd?: number | null;
  /** 0 waiting for payment, 1 paid, 2 timed out. */
  status: number;
  kami: string;
  fulfill_status?: 'processing' | 'failed' | 'refunded' | null;
  payment: string;
  created_at: string;
}

export interface SalesAmount {
  cny: number;
  orders: number;
}

export interface SalesDashboard {
  overview: {
    totalCny: number;
    totalUsd: number;
    totalOrders: number;
    avgCny: number;
    buyers: number;
    todayCny: number;
    todayOrders: number;
    yestCny: number;
  };
  /** Only days with sales; the others count as zero. */
  trend: Array<SalesAmount & { date: string }>;
  byProduct: Array<SalesAmount & { title: string; qty: number }>;
  /** Keys "weixin", "nowpayments", "onchain", "balance", "unknown" (or newer ones). */
  byPayment: Array<SalesAmount & { key: string }>;
  /** Keys "kami", "accs_stock", "accs_direct" (or newer ones). */
  byFulfill: Array<SalesAmount & { key: string }>;
  topBuyers: Array<{ email: string; orders: number; cny: number; lastAt: TimeValue }>;
}

export interface SalesDay {
  overview: { cny: number; orders: number; avgCny: number; buyers: number };
  orders: Array<{
    orderId: string;
    createdAt: TimeValue;
    title: string;
    email: string;
    num: number;
    cny: number;
  }>;
}

export interface OnlinePresence {
  /** False when the service keeps no presence store. */
  available: boolean;
  total: number;
  loggedIn: number;
  anonymous: number;
  byCountry: Array<{
    /** Two-letter region code, or "unknown". */
    country: string;
    count: number;
    ips: Array<{ ip: string; place?: string; count: number }>;
  }>;
  byEmail: Array<{ email: string; count: number }>;
}

export interface ReissueRecord {
  id: number | string;
  status: 'delivered' | 'failed' | string;
  num: number;
  /** "accs_stock", "accs_direct" or "kami_pool". */
  source: string;
  created_at: TimeValue;
  operator: string;
  reissue_order_id?: string | null;
  accs_note?: string | null;
  note?: string | null;
  error?: string | null;
  kami?: string | null;
}

export interface AdminOrderRow {
  orderId: string;
  email: string;
  productTitle: string;
  subcategory: string;
  num: number;
  paymentUsd: number;
  price: number;
  /** 0 awaiting payment, 1 paid, 2 expired, 3 delivered. */
  status: number;
  createdAt: TimeValue;
  isAccs: boolean;
  records: ReissueRecord[];
}

export interface AdminOrderListInput {
  email?: string;
  orderId?: string;
  category?: string;
  subcategory?: string;
  limit: number;
  /** The previous page's `nextCursor`. */
  beforeId?: RpcCursor;
}

export const orders = {
  /** Input: how many purchases to return. */
  recent: query<number, RecentPurchase[]>(),
  create: mutation<OrderRequest, CreatedOrder>(),
  // A mutation although it reads: every status check must reach the service, never the cache.
  byOrderId: mutation<string, OrderRecord | null>(),
  salesDashboard: query<{ days: number }, SalesDashboard>(),
  salesByDay: query<{ date: string }, SalesDay>(),
  onlinePresence: query<void, OnlinePresence>(),
  // Paged by `beforeId` and fetched on demand by the order list, so not an infinite procedure.
  adminOrderList: query<
    AdminOrderListInput,
    { rows: AdminOrderRow[]; nextCursor: RpcCursor | null; hasMore: boolean }
  >(),
};
