// The time under a chat bubble, in the device's own clock: a conversation is read as it happens,
// so "today" is the reader's today.

const TIME_ONLY: Intl.DateTimeFormatOptions = {
  hour: '2-digit',
  minute: '2-digit',
  // Always a 24-hour clock, and midnight as 00 rather than 24.
  hourCycle: 'h23',
};
const WITH_DATE: Intl.DateTimeFormatOptions = { ...TIME_ONLY, month: '2-digit', day: '2-digit' };

const formats = new Map<string, Intl.DateTimeFormat>();

function format(locale: string, withDate: boolean): Intl.DateTimeFormat {
  const key = `${locale}|${withDate}`;
  let entry = formats.get(key);
  if (!entry) {
    entry = new Intl.DateTimeFormat(locale, withDate ? WITH_DATE : TIME_ONLY);
    formats.set(key, entry);
  }
  return entry;
}

function sameDay(a: Date, b: Date): boolean {
  return (
    a.getFullYear() === b.getFullYear() &&
    a.getMonth() === b.getMonth() &&
    a.getDate() === b.getDate()
  );
}

/**
 * "09:05" for a message from today, "06/14 09:05" (as the language writes it) for any other
 * day, '' when the time cannot be read. Chinese pages format as zh-CN, all others as en-US.
 */
export function formatChatTime(iso: string, locale: string, now: Date = new Date()): string {
  if (typeof iso !== 'string' || iso.trim() === '') return '';
  const time = new Date(iso);
  if (Number.isNaN(time.getTime())) return '';
  const intlLocale = locale === 'zh' || locale.startsWith('zh-') ? 'zh-CN' : 'en-US';
  return format(intlLocale, !sameDay(time, now)).format(time);
}
