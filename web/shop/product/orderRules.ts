import { isValidEmail } from '../../core/session';

/** One order never takes more units than this, whatever the stock. */
export const MAX_UNITS_PER_ORDER = 20;

/** Payment methods of the standard form, as the service spells them. */
export const WECHAT_PAY = '微信';
export const ALIPAY = '支付宝';

/** A quantity as typed: a positive whole number without a leading zero. */
export function isQuantityText(text: string): boolean {
  return /^[1-9]\d*$/.test(text);
}

/** The quantity the total is priced for: the leading integer of the text, at least 1. */
export function quantityForTotal(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) && value >= 1 ? value : 1;
}

/** Yuan total rounded to the fen. */
export function yuanTotal(unitPrice: number, quantityText: string): number {
  return Math.round(unitPrice * quantityForTotal(quantityText) * 100) / 100;
}

/** A yuan amount as the shop prints it: "¥30", "¥12.5" — never padded decimals. */
export function formatYuan(amount: number): string {
  return `¥${String(amount)}`;
}

export interface StandardOrderDraft {
  signedIn: boolean;
  email: string;
  payment: string;
  quantityText: string;
  stock: number;
}

/** Why a submit is refused; the key names the `buy` message that says so. */
export type OrderProblem =
  | { tone: 'error'; key: 'errorInvalidEmail' | 'errorInvalidQuantity' | 'errorOutOfStock' }
  | { tone: 'neutral'; key: 'paymentComingSoon' };

/** The first check a draft fails, in the order the buyer is told about them; null when none. */
export function checkStandardOrder(draft: StandardOrderDraft): OrderProblem | null {
  if (!draft.signedIn && !isValidEmail(draft.email)) {
    return { tone: 'error', key: 'errorInvalidEmail' };
  }
  if (draft.payment === ALIPAY) return { tone: 'neutral', key: 'paymentComingSoon' };
  const valid = isQuantityText(draft.quantityText);
  const quantity = valid ? Number(draft.quantityText) : Number.NaN;
  if (!valid || quantity > MAX_UNITS_PER_ORDER || quantity > draft.stock) {
    return {
      tone: 'error',
      key: quantity > draft.stock ? 'errorOutOfStock' : 'errorInvalidQuantity',
    };
  }
  return null;
}
