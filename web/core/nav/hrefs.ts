import { isLocale, type Locale } from '../i18n/locales';

/** An address as screens write it: a string, or its parts. */
export type Href =
  | string
  | {
      pathname?: string;
      query?: Record<string, string | number | boolean | null | undefined>;
      hash?: string;
    };

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const LOCALE_PREFIX = /^\/(zh|en|ja|ko)(?=\/|$)/;

/** Web addresses, `mailto:` and protocol-relative links leave the router alone. */
export function isExternalHref(href: string): boolean {
  return SCHEME.test(href) || href.startsWith('//');
}

/** pathname, then `?` and the query entries that have a value, then `#hash`. */
export function hrefToString(href: Href): string {
  if (typeof href === 'string') return href;
  let out = href.pathname ?? '';
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(href.query ?? {})) {
    if (value !== null && value !== undefined) params.append(name, String(value));
  }
  const query = params.toString();
  if (query) out += `?${query}`;
  if (href.hash) out += href.hash.startsWith('#') ? href.hash : `#${href.hash}`;
  return out;
}

/** Splits an optional `/zh`, `/en`, `/ja` or `/ko` prefix off a path. */
export function splitLocalePrefix(path: string): { locale: Locale | null; path: string } {
  const match = LOCALE_PREFIX.exec(path);
  if (!match || !isLocale(match[1])) return { locale: null, path };
  const rest = path.slice(match[0].length);
  return { locale: match[1], path: rest === '' || rest === '?' ? '/' : rest };
}
