import type { ReconcileRow } from '../../core/rpc/contract/reconcile';

export type CsvValue = string | number | null | undefined;

// A spreadsheet program runs a cell that starts with one of these as a formula; buyer e-mails and
// product titles are outside text, so such a cell gets a leading apostrophe and stays text.
const FORMULA_START = /^[=+\-@\t\r]/;

/** One cell: numbers as plain numbers, text defused and quoted, a missing value empty. */
export function csvCell(value: CsvValue): string {
  let text: string;
  if (typeof value === 'number') text = Number.isFinite(value) ? String(value) : '';
  else if (value === null || value === undefined) text = '';
  else text = FORMULA_START.test(value) ? `'${value}` : value;
  return `"${text.replace(/"/g, '""')}"`;
}

export const CSV_BOM = '\uFEFF';
export const CSV_TYPE = 'text/csv;charset=utf-8';

/** The whole file: a byte-order mark, then rows of quoted cells joined by commas and CR LF. */
export function csvText(rows: readonly (readonly CsvValue[])[]): string {
  return CSV_BOM + rows.map((row) => row.map(csvCell).join(',')).join('\r\n');
}

/** The export of the loaded rows, under the header of the console's language. */
export function reconcileCsv(
  items: readonly ReconcileRow[],
  header: readonly string[],
  formatTime: (value: ReconcileRow['createdAt']) => string,
): string {
  return csvText([
    header,
    ...items.map((item) => [
      item.orderId,
      item.productTitle ?? '',
      item.paymentType,
      item.fulfillStatus,
      item.sellUsd,
      item.costUsd,
      item.profitUsd,
      item.accsPlatformOrder ?? '',
      formatTime(item.createdAt),
    ]),
  ]);
}

/** "reconcile-2026-03-01.csv", by the UTC date of `now`. */
export function reconcileFileName(now: Date): string {
  return `reconcile-${now.toISOString().slice(0, 10)}.csv`;
}
