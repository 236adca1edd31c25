import { readStorage, writeStorage } from '../../core/storage';

// The ordering notice opens by itself once a day. The stored value is the local date in the
// browser's own date-string form (for example "Sun Dec 14 2025"); only equality with today counts.
export const NOTICE_STORAGE_KEY = 'lumora_announcement_last_shown';

export function noticeDay(now: Date): string {
  return now.toDateString();
}

/**
 * Whether the notice should open by itself now. When it should, today is recorded at once, so it
 * stays shut for the rest of the day even if this screen is opened again.
 */
export function claimDailyNotice(now: Date = new Date()): boolean {
  const today = noticeDay(now);
  if (readStorage(NOTICE_STORAGE_KEY) === today) return false;
  writeStorage(NOTICE_STORAGE_KEY, today);
  return true;
}

/** Opening the notice by hand also counts as having seen it today. */
export function markNoticeSeen(now: Date = new Date()): void {
  writeStorage(NOTICE_STORAGE_KEY, noticeDay(now));
}
