// The recent-purchase ticker repeats its entries into one long row that scrolls by half its width
// per cycle: the second half is then exactly where the first half started, so the loop is seamless.

/** How many times the purchases are repeated in the row: enough to fill it, and always even. */
export function tickerCopies(entries: number): number {
  if (entries <= 0) return 0;
  return Math.max(2, Math.ceil(16 / entries) * 2);
}

/** Seconds per cycle for a row of `rowLength` entries: the same pace whatever the count. */
export function tickerCycleSeconds(rowLength: number): number {
  return Math.max(10, (rowLength / 2) * 1.4);
}

/** The row: the purchases repeated `tickerCopies` times. */
export function tickerRow<T>(entries: readonly T[]): T[] {
  const copies = tickerCopies(entries.length);
  const row: T[] = [];
  for (let i = 0; i < copies; i++) row.push(...entries);
  return row;
}

export const ANONYMOUS_BUYER = '匿名';

/** The buyer as the ticker names them: the part of the (already masked) address before the @. */
export function buyerName(email: string | null | undefined): string {
  if (!email) return ANONYMOUS_BUYER;
  const at = email.indexOf('@');
  const name = at >= 0 ? email.slice(0, at) : email;
  return name || ANONYMOUS_BUYER;
}
