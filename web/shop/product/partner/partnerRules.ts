import { formatCataloguePrice } from '../../common/money';
import { isValidEmail } from '../../../core/session';
import { isQuantityText, quantityForTotal } from '../orderRules';

/** A crypto payment system of the partner: the code it is ordered with, its label and glyph. */
export interface PaymentSystem {
  code: string;
  label: string;
  glyph: string;
}

export const PAYMENT_SYSTEMS: readonly PaymentSystem[] = [
  { code: '109', label: 'LTC', glyph: 'Ł' },
  { code: '111', label: 'BTC', glyph: '₿' },
  { code: '110', label: 'ETH', glyph: 'Ξ' },
  { code: '104', label: 'USDT TRC20', glyph: '₮' },
  { code: '102', label: 'USDT ERC20', glyph: '₮' },
  { code: '105', label: 'BNB', glyph: 'B' },
  { code: '106', label: 'TRX', glyph: 'T' },
];

export const DEFAULT_PAYMENT_SYSTEM = '109';

export type PaymentGroup = 'fiat' | 'crypto';

// The partner's own texts, written in Chinese whatever the language.
export const PARTNER_TEXT = {
  cryptoChip: '加密货币',
  submitting: '提交中...',
  footnote: '加密货币支付 · 自动发货',
  orderFailed: '下单失败',
  networkError: '网络错误，请重试',
  created: '订单已创建',
  orderNumber: '订单号: ',
  goPay: '前往支付',
} as const;

export interface PartnerDraft {
  group: PaymentGroup;
  signedIn: boolean;
  email: string;
  quantityText: string;
  stock: number;
}

/** Why a submit is refused, named by its `buy` message; null when the draft may be sent. */
export type PartnerProblem =
  | { tone: 'neutral'; key: 'paymentComingSoon' }
  | { tone: 'error'; key: 'errorInvalidEmail' | 'errorOutOfStock' };

/** The first check a draft fails, in the order the buyer is told about them. */
export function checkPartnerOrder(draft: PartnerDraft): PartnerProblem | null {
  if (draft.group === 'fiat') return { tone: 'neutral', key: 'paymentComingSoon' };
  if (!draft.signedIn && !isValidEmail(draft.email)) {
    return { tone: 'error', key: 'errorInvalidEmail' };
  }
  const quantity = isQuantityText(draft.quantityText) ? Number(draft.quantityText) : 0;
  if (quantity < 1 || quantity > draft.stock) return { tone: 'error', key: 'errorOutOfStock' };
  return null;
}

/** "$1.00", or "$1.00 ~ $3.50" when the offers differ in price; yuan in Chinese. */
export function formatPriceRange(
  min: number,
  max: number | null | undefined,
  locale: string,
  rate: number | null | undefined,
): string {
  const low = formatCataloguePrice(min, locale, rate);
  if (typeof max === 'number' && max > min) {
    return `${low} ~ ${formatCataloguePrice(max, locale, rate)}`;
  }
  return low;
}

/** The purchase bar's total: the cheapest offer times the quantity, marked as a lower bound. */
export function formatFromTotal(
  min: number,
  quantityText: string,
  locale: string,
  rate: number | null | undefined,
): string {
  const total = formatCataloguePrice(min * quantityForTotal(quantityText), locale, rate);
  return locale === 'zh' ? `${total} 起` : `from ${total}`;
}

/**
 * The address as it may be opened: only an absolute http(s) address. Anything else
 * (`javascript:`, `data:`, `file:`, relative paths) could run script or reach local files.
 */
export function safePaymentUrl(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  if (!/^https?:\/\//i.test(text)) return null;
  try {
    const url = new URL(text);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}
