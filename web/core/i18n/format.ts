import { IntlMessageFormat, type Formatters } from 'intl-messageformat';
import type { MessageTree, MessageValue } from './types';

export type MessageValues = Record<string, string | number | boolean | Date | null | undefined>;

/** Walks a dotted key (`appTabs.home`) through nested message objects. */
export function lookupMessage(
  tree: MessageTree | undefined,
  key: string,
): MessageValue | undefined {
  let node: MessageValue | undefined = tree;
  for (const step of key.split('.')) {
    if (node == null || typeof node !== 'object' || Array.isArray(node)) return undefined;
    node = (node as MessageTree)[step];
  }
  return node;
}

// Dates in messages are always shown in the shop's own time zone, whatever the device says.
export const MESSAGE_TIME_ZONE = 'Asia/Shanghai';

const formatters: Formatters = {
  getNumberFormat: (locales, options) =>
    new Intl.NumberFormat(locales, options as Intl.NumberFormatOptions),
  getDateTimeFormat: (locales, options) =>
    new Intl.DateTimeFormat(locales, { ...options, timeZone: MESSAGE_TIME_ZONE }),
  getPluralRules: (locales, options) => new Intl.PluralRules(locales, options),
};

const compiled = new Map<string, IntlMessageFormat>();

function formatter(message: string, locale: string): IntlMessageFormat {
  const cacheKey = `${locale}\u0000${message}`;
  let entry = compiled.get(cacheKey);
  if (!entry) {
    entry = new IntlMessageFormat(message, locale, undefined, { formatters });
    compiled.set(cacheKey, entry);
  }
  return entry;
}

/**
 * Formats `namespace.key` with ICU syntax. Anything that cannot produce a string is reported to
 * the developer console and shown as `namespace.key`, so a missing text never breaks a screen.
 */
export function formatMessage(
  tree: MessageTree | undefined,
  namespace: string,
  key: string,
  locale: string,
  values?: MessageValues,
): string {
  const fallback = `${namespace}.${key}`;
  const message = lookupMessage(tree, key);
  if (typeof message !== 'string') {
    console.error(`[i18n] no message ${fallback} (${locale})`);
    return fallback;
  }
  try {
    const out = formatter(message, locale).format(values);
    return typeof out === 'string' ? out : String(out);
  } catch (error) {
    console.error(`[i18n] cannot format ${fallback} (${locale})`, error);
    return fallback;
  }
}

/** The message function of one namespace: `t(key, values)`, plus `t.raw` and `t.has`. */
export interface Texts {
  (key: string, values?: MessageValues): string;
  /** The stored value unformatted (arrays for screens that read raw content). */
  raw: (key: string) => MessageValue;
  has: (key: string) => boolean;
}

export function makeTexts(tree: MessageTree | undefined, namespace: string, locale: string): Texts {
  return Object.assign(
    (key: string, values?: MessageValues) => formatMessage(tree, namespace, key, locale, values),
    {
      raw: (key: string) => lookupMessage(tree, key) ?? `${namespace}.${key}`,
      has: (key: string) => lookupMessage(tree, key) !== undefined,
    },
  );
}
