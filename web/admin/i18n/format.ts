import { useMemo } from 'react';
import { MESSAGE_TIME_ZONE } from '../../core/i18n/format';
import { useAdminLanguage, type AdminLanguage } from './AdminMessages';

// Figures and dates on console screens. Money in yuan is grouped the Chinese way whatever the
// console's language; days are the shop's days, in its own time zone, never the device's.
export const SHOP_TIME_ZONE = MESSAGE_TIME_ZONE;

const finite = (value: number | null | undefined): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : 0;

const YUAN_WHOLE = new Intl.NumberFormat('zh-CN', { maximumFractionDigits: 0 });
const YUAN_CENTS = new Intl.NumberFormat('zh-CN', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});
const DOLLARS = new Intl.NumberFormat('en-US', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

// The sign goes before the currency mark, and a figure that rounds to nothing has none.
function money(symbol: string, digits: Intl.NumberFormat, value: number): string {
  const shown = digits.format(Math.abs(value));
  const nothing = Number(shown.replace(/,/g, '')) === 0;
  return `${value < 0 && !nothing ? '-' : ''}${symbol}${shown}`;
}

/** "¥12,346": rounded to the whole yuan. */
export function formatYuan(value: number | null | undefined): string {
  return money('¥', YUAN_WHOLE, Math.round(finite(value)));
}

/** "¥12,345.60". */
export function formatYuanCents(value: number | null | undefined): string {
  return money('¥', YUAN_CENTS, finite(value));
}

/** "$1,234.50". */
export function formatDollars(value: number | null | undefined): string {
  return money('$', DOLLARS, finite(value));
}

const LOCALE_TAG: Record<AdminLanguage, string> = { zh: 'zh-CN', en: 'en-US' };

/** A whole count, grouped for the console's language. */
export function formatCount(value: number | null | undefined, language: AdminLanguage): string {
  return new Intl.NumberFormat(LOCALE_TAG[language], { maximumFractionDigits: 0 }).format(
    Math.round(finite(value)) || 0,
  );
}

type DateInput = Date | number | string;

function toDate(value: DateInput): Date | null {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

function shopParts(value: DateInput, withTime: boolean): Record<string, string> | null {
  const date = toDate(value);
  if (!date) return null;
  const parts = new Intl.DateTimeFormat('en-CA', {
    timeZone: SHOP_TIME_ZONE,
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    ...(withTime ? { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' as const } : {}),
  }).formatToParts(date);
  return Object.fromEntries(parts.map((part) => [part.type, part.value]));
}

/** The shop's calendar day of an instant, "2026-03-01"; "" for an invalid one. */
export function shopDay(value: DateInput): string {
  const p = shopParts(value, false);
  return p ? `${p.year}-${p.month}-${p.day}` : '';
}

/** "2026-03-01 08:05" in the shop's time zone; "" for an invalid instant. */
export function formatShopDateTime(value: DateInput): string {
  const p = shopParts(value, true);
  return p ? `${p.year}-${p.month}-${p.day} ${p.hour}:${p.minute}` : '';
}

/** A day written out for the console's language, e.g. "3月1日" or "Mar 1", in the shop's zone. */
export function formatShopDate(value: DateInput, language: AdminLanguage): string {
  const date = toDate(value);
  if (!date) return '';
  return new Intl.DateTimeFormat(LOCALE_TAG[language], {
    timeZone: SHOP_TIME_ZONE,
    month: 'short',
    day: 'numeric',
  }).format(date);
}

/** The formatters bound to the console's current language. */
export function useAdminFormat() {
  const language = useAdminLanguage();
  return {
    yuan: formatYuan,
    yuanCents: formatYuanCents,
    dollars: formatDollars,
    count: (value: number | null | undefined) => formatCount(value, language),
    day: shopDay,
    dateTime: formatShopDateTime,
    date: (value: DateInput) => formatShopDate(value, language),
  };
}

/** The name of a two-letter region code in the console's language; the code when unknown. */
export function useRegionName() {
  const language = useAdminLanguage();
  return useMemo(() => {
    const names = new Intl.DisplayNames([LOCALE_TAG[language]], { type: 'region' });
    return (code: string) => {
      try {
        return names.of(code.toUpperCase()) ?? code;
      } catch {
        return code;
      }
    };
  }, [language]);
}
