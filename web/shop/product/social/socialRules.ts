import type { ExternalId } from '../../../core/rpc/contract/common';
import type { ProductType, ProductVariant } from '../../../core/rpc/contract/unifiedProducts';
import { isValidEmail } from '../../../core/session';
import { dollarsToYuan } from '../../common/money';
import { ALIPAY, WECHAT_PAY } from '../orderRules';

/** How the buyer pays: from the balance, by a fiat method ("微信", "支付宝") or by crypto. */
export const BALANCE = 'balance';
export const CRYPTO = 'crypto';
export const DEFAULT_CRYPTO_CURRENCY = 'usdttrc20';
export const VARIANTS_PER_PAGE = 5;

export type PaymentGroup = 'balance' | 'fiat' | 'crypto';

export function paymentGroup(method: string): PaymentGroup {
  if (method === BALANCE) return 'balance';
  if (method === CRYPTO) return 'crypto';
  return 'fiat';
}

export const isFiat = (method: string) => method === WECHAT_PAY || method === ALIPAY;

/** The type's minimum quantity; 1 when the type sets none (or nonsense). */
export function typeMinimum(type: ProductType | undefined): number {
  const value = type?.minOrderQty;
  return typeof value === 'number' && value >= 1 ? Math.floor(value) : 1;
}

/** The step above the minimum; 1 when the type sets none. */
export function typeStep(type: ProductType | undefined): number {
  const value = type?.orderStep;
  return typeof value === 'number' && value >= 1 ? Math.floor(value) : 1;
}

/** Types sold in bundles show unit prices, totals and the quantity hint. */
export function hasQuantityRule(type: ProductType | undefined): boolean {
  return typeMinimum(type) > 1 || typeStep(type) > 1;
}

/** A positive integer without a leading zero that meets the minimum and lands on a step. */
export function isSocialQuantityText(text: string, min: number, step: number): boolean {
  if (!/^[1-9]\d*$/.test(text)) return false;
  const value = Number(text);
  return value >= min && (value - min) % step === 0;
}

/** The quantity the totals are priced for: the leading integer, never below the minimum. */
export function quantityForTotals(text: string, min: number): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) && value > 0 ? Math.max(min, value) : min;
}

export function unitPrice(type: ProductType | undefined, variant: ProductVariant | undefined) {
  return variant?.sellPrice ?? type?.sellPrice ?? 0;
}

/** Dollar total rounded to the cent. */
export function dollarTotal(unit: number, quantity: number): number {
  return Math.round(unit * quantity * 100) / 100;
}

/** A dollar amount in the form's price display: yuan for fiat methods, dollars otherwise. */
export function formatDisplayPrice(dollars: number, method: string, rate: number | undefined) {
  return isFiat(method) ? `¥${dollarsToYuan(dollars, rate).toFixed(2)}` : `$${dollars.toFixed(2)}`;
}

export const variantStock = (variant: ProductVariant | undefined) => variant?.stock ?? 0;

/** Most units one order may take of the variant. */
export function orderableMax(variant: ProductVariant | undefined): number {
  return variant?.maxOrderableQty ?? variantStock(variant);
}

/** A partner-sourced variant that is listed in stock but that the partner cannot supply now. */
export function isSupplierUnavailable(variant: ProductVariant | undefined): boolean {
  return (
    variant?.sourcingMode === 'direct' &&
    variantStock(variant) > 0 &&
    variant.maxOrderableQty != null &&
    variant.maxOrderableQty <= 0
  );
}

/** Variant names fall back to English, never to Chinese, outside zh. */
export function variantLabel(locale: string, variant: ProductVariant): string {
  if (locale === 'zh') return variant.labelZh;
  if (locale === 'ja') return variant.labelJa || variant.labelEn;
  if (locale === 'ko') return variant.labelKo || variant.labelEn;
  return variant.labelEn;
}

/** The picked variant of the type, else its first. */
export function chosenVariant(
  type: ProductType | undefined,
  key: ExternalId | null,
): ProductVariant | undefined {
  const variants = type?.variants ?? [];
  return variants.find((variant) => variant.externalId === key) ?? variants[0];
}

export const pageCount = (count: number) => Math.max(1, Math.ceil(count / VARIANTS_PER_PAGE));

export const clampPage = (page: number, count: number) =>
  Math.min(Math.max(0, page), pageCount(count) - 1);

/** The submit label's message: sold out, the partner's shortage, or the plain submit. */
export function submitLabelKey(variant: ProductVariant | undefined) {
  if (variantStock(variant) <= 0) return 'common.soldOut' as const;
  if (isSupplierUnavailable(variant)) return 'supplierUnavailable' as const;
  return 'submit' as const;
}

/** Why a submit is refused: a `buy` message and the values it reads. */
export interface SocialProblem {
  key:
    | 'errorSelectVariant'
    | 'errorInvalidEmail'
    | 'errorSupplierUnavailable'
    | 'errorMinOrder'
    | 'errorInvalidQuantity'
    | 'errorOutOfStock';
  values?: { min: number; step: number };
}

export interface SocialDraft {
  type: ProductType | undefined;
  variant: ProductVariant | undefined;
  signedIn: boolean;
  email: string;
  quantityText: string;
}

function quantityProblem({ type, quantityText }: SocialDraft): SocialProblem | null {
  const min = typeMinimum(type);
  const step = typeStep(type);
  if (isSocialQuantityText(quantityText, min, step)) return null;
  return hasQuantityRule(type)
    ? { key: 'errorMinOrder', values: { min, step } }
    : { key: 'errorInvalidQuantity' };
}

/** The first check an order by WeChat Pay or crypto fails; null when it may be created. */
export function checkOrderCreation(draft: SocialDraft): SocialProblem | null {
  if (!draft.type || !draft.variant) return { key: 'errorSelectVariant' };
  if (!draft.signedIn && !isValidEmail(draft.email)) return { key: 'errorInvalidEmail' };
  if (isSupplierUnavailable(draft.variant)) return { key: 'errorSupplierUnavailable' };
  const problem = quantityProblem(draft);
  if (problem) return problem;
  if (Number(draft.quantityText) > orderableMax(draft.variant)) return { key: 'errorOutOfStock' };
  return null;
}

/**
 * The first check a balance purchase fails. The service settles a balance purchase against the
 * variant's whole stock, so the orderable maximum does not limit it.
 */
export function checkBalancePurchase(draft: SocialDraft): SocialProblem | null {
  if (!draft.type || !draft.variant) return { key: 'errorSelectVariant' };
  const problem = quantityProblem(draft);
  if (problem) return problem;
  if (Number(draft.quantityText) > variantStock(draft.variant)) return { key: 'errorOutOfStock' };
  return null;
}
