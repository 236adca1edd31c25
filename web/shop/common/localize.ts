type Text = string | null | undefined;

function first(...texts: Text[]): string {
  for (const text of texts) if (text) return text;
  return '';
}

/** The text for a locale out of four, falling back through English and Chinese. */
export function pickLocalized(locale: string, zh: Text, en: Text, ja: Text, ko: Text): string {
  switch (locale) {
    case 'zh':
      return first(zh, en);
    case 'ja':
      return first(ja, en, zh);
    case 'ko':
      return first(ko, en, zh);
    default:
      return first(en, zh);
  }
}

/** A product title: Chinese for Chinese, English (else Chinese) for everyone else. */
export function pickTitle(locale: string, zh: Text, en: Text): string {
  return locale === 'zh' ? first(zh, en) : first(en, zh);
}
