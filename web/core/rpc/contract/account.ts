import type { ShopLocale, TimeValue } from './common';
import { infinite, mutation, query, type Page, type RpcCursor } from './define';

/** The signed-in customer behind a session token. */
export interface AccountMe {
  email?: string;
  /** US dollars. */
  balance?: number;
  emailVerified: boolean;
  hasPassword: boolean;
}

/** A sign-in that succeeded: the new session token and the account's e-mail. */
export interface SignInResult {
  token: string;
  email: string;
}

/** Where a one-time code was mailed to. */
export interface CodeSent {
  email: string;
}

export interface SessionInput {
  sessionToken: string;
}

/** One order in the customer's own history. */
export interface MyOrderItem {
  id: string | number;
  order_id: string;
  product_id: number;
  num: number;
  email: string;
  /** Unit price in yuan. */
  price: number;
  /** Dollars paid; 0 or absent for yuan orders. */
  paymentUsd?: number | null;
  /** 0 waiting for payment, 1 paid, 2 timed out. */
  status: number;
  /** Delivered credentials; empty when none. */
  kami: string;
  fulfill_status?: 'processing' | 'failed' | 'refunded' | null;
  payment: string;
  createdAt: TimeValue;
  product: { title: string; title_en: string; pay_type: string };
}

export interface MyOrdersInput extends SessionInput {
  limit: number;
  cursor?: RpcCursor;
}

export type RechargeMethod = 'weixin' | 'nowpayments';

export interface CreateRechargeInput extends SessionInput {
  amountUsd: number;
  payMethod: RechargeMethod;
  /** Only for "nowpayments". */
  payCurrency?: string;
}

export interface CreatedRecharge {
  order_id: string;
  pay_method: RechargeMethod;
  qrcode_url?: string;
  pay_url?: string | null;
  amount_cny?: number;
  pay_address?: string;
  pay_amount?: number;
  pay_currency?: string;
  pay_network?: string;
  payin_extra_id?: string | null;
  remaining_seconds?: number;
}

export type LedgerEntryType = 'recharge' | 'purchase' | 'refund' | 'adjust';

export interface LedgerEntry {
  id: string | number;
  /** One of `LedgerEntryType`; other values are shown raw. */
  type: string;
  createdAt: TimeValue;
  memo?: string | null;
  /** Signed change in US dollars. */
  delta: number;
  balanceAfter: number;
}

export interface LedgerInput extends SessionInput {
  limit: number;
  cursor?: RpcCursor;
}

export const account = {
  me: query<SessionInput, AccountMe>(),
  logout: mutation<SessionInput, unknown>(),
  // Read as one page (the order page by e-mail) and as an endless list (the look-up page).
  myOrders: infinite<MyOrdersInput, Page<MyOrderItem>>(),
  requestLoginCode: mutation<{ email: string; locale: ShopLocale }, CodeSent>(),
  verifyLoginCode: mutation<{ email: string; code: string }, SignInResult>(),
  loginWithPassword: mutation<{ email: string; password: string }, SignInResult>(),
  requestPasswordReset: mutation<{ email: string; locale: ShopLocale }, CodeSent>(),
  resetPassword: mutation<{ email: string; code: string; newPassword: string }, SignInResult>(),
  setPassword: mutation<
    SessionInput & { newPassword: string; currentPassword?: string },
    unknown
  >(),
  createRecharge: mutation<CreateRechargeInput, CreatedRecharge>(),
  /** `status` 1 means credited. */
  rechargeStatus: query<SessionInput & { orderId: string }, { status: number }>(),
  ledger: infinite<LedgerInput, Page<LedgerEntry>>(),
};
