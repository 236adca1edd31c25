// Catalogue prices travel in US dollars. Chinese shoppers see them in yuan at the rate that comes
// with the catalogue; everyone else sees dollars.

/** Yuan per dollar when the service sends no rate of its own. */
export const DEFAULT_RATE = 6.7;

/** The rate to convert with: the service's own when it is a usable number, else the default. */
export function rateOrDefault(rate: number | null | undefined): number {
  return typeof rate === 'number' && Number.isFinite(rate) && rate > 0 ? rate : DEFAULT_RATE;
}

/** Dollars in yuan, rounded to the fen. */
export function dollarsToYuan(dollars: number, rate: number | null | undefined): number {
  return Math.round(dollars * rateOrDefault(rate) * 100) / 100;
}

/** A catalogue price as the locale shows it: "¥13.40" in Chinese, "$2.00" elsewhere. */
export function formatCataloguePrice(
  dollars: number,
  locale: string,
  rate: number | null | undefined,
): string {
  return locale === 'zh'
    ? `¥${dollarsToYuan(dollars, rate).toFixed(2)}`
    : `$${(Math.round(dollars * 100) / 100).toFixed(2)}`;
}

/** The formatter for a locale and rate, for numbers that are re-drawn while they roll. */
export function cataloguePriceFormatter(
  locale: string,
  rate: number | null | undefined,
): (dollars: number) => string {
  return (dollars) => formatCataloguePrice(dollars, locale, rate);
}
