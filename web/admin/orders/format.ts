import { SHOP_TIME_ZONE } from '../i18n/format';
import type { AdminLanguage } from '../i18n/AdminMessages';

// Labels and figures of the order list, shared with the reconciliation panel.

const STATUS_LABELS: Record<number, { zh: string; en: string }> = {
  0: { zh: '待付款', en: 'Awaiting payment' },
  1: { zh: '已付款', en: 'Paid' },
  2: { zh: '已过期', en: 'Expired' },
  3: { zh: '已发货', en: 'Delivered' },
};

const SOURCE_LABELS: Record<string, { zh: string; en: string }> = {
  accs_stock: { zh: '本地库存', en: 'Local stock' },
  accs_direct: { zh: '直连采购', en: 'Live purchase' },
  kami_pool: { zh: '国内卡密池', en: 'Domestic pool' },
};

/** The order status in words; an unknown value is shown as it came. */
export function orderStatusLabel(status: number, language: AdminLanguage): string {
  return STATUS_LABELS[status]?.[language] ?? String(status);
}

export function reissueSourceLabel(source: string, language: AdminLanguage): string {
  return SOURCE_LABELS[source]?.[language] ?? source;
}

/** What the buyer paid: dollars when paid in dollars, yuan otherwise, as the plain number. */
export function orderAmount(paymentUsd: number, price: number): string {
  return paymentUsd > 0 ? `$${paymentUsd}` : `¥${price}`;
}

const TAG: Record<AdminLanguage, string> = { zh: 'zh-CN', en: 'en-US' };

function shopTime(value: unknown, language: AdminLanguage, withYear: boolean): string {
  const date = new Date(value as string | number | Date);
  if (Number.isNaN(date.getTime())) return '';
  return new Intl.DateTimeFormat(TAG[language], {
    timeZone: SHOP_TIME_ZONE,
    ...(withYear ? { year: 'numeric' as const } : {}),
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).format(date);
}

/** Order time with the year, in the shop's time zone and the console's language. */
export function orderTime(value: unknown, language: AdminLanguage): string {
  return shopTime(value, language, true);
}

/** Month, day, hour and minute, two digits each, in the shop's time zone. */
export function shortTime(value: unknown, language: AdminLanguage): string {
  return shopTime(value, language, false);
}

export const MAX_REISSUE = 100;

const clamp = (n: number) => Math.min(MAX_REISSUE, Math.max(1, n));

/** The reissue quantity of what was typed: whole units, at least one, at most a hundred. */
export function reissueQuantity(typed: string): number {
  const n = Math.floor(Number(typed));
  if (!Number.isFinite(n) || n === 0 || typed.trim() === '') return 1;
  return clamp(n);
}

/** The reissue field's first value: the order's own quantity, kept within the allowed range. */
export function presetQuantity(orderNum: number): number {
  return Number.isFinite(orderNum) ? clamp(Math.floor(orderNum)) : 1;
}

/** A fixed failure message with the service's reason appended when it gave one. */
export function withReason(message: string, reason: unknown): string {
  return typeof reason === 'string' && reason.trim() ? `${message}:${reason}` : message;
}
