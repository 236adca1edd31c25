import { describe, expect, it } from 'vitest';
import type { ReconcileRow } from '../../core/rpc/contract/reconcile';
import { csvCell, reconcileCsv, reconcileFileName } from '../../admin/reconcile/csv';
import { withinLimit } from '../../admin/reconcile/ReconcileFilters';

describe('csv cells', () => {
  it.each([
    ['plain', 'abc', '"abc"'],
    ['inner quotes doubled', 'say "hi"', '"say ""hi"""'],
    ['comma kept inside the quotes', 'a,b', '"a,b"'],
    ['line break kept inside the quotes', 'a\nb', '"a\nb"'],
    ['formula =', '=HYPERLINK("x")', `"'=HYPERLINK(""x"")"`],
    ['formula +', '+1+2', `"'+1+2"`],
    ['formula -', '-2+3', `"'-2+3"`],
    ['formula @', '@SUM(A1)', `"'@SUM(A1)"`],
    ['leading tab', '\tcmd', `"'\tcmd"`],
    ['leading carriage return', '\rcmd', `"'\rcmd"`],
    ['sign later in the text', 'a=b', '"a=b"'],
    ['number', 12.5, '"12.5"'],
    ['negative number stays a number', -3.5, '"-3.5"'],
    ['zero', 0, '"0"'],
    ['missing', undefined, '""'],
    ['null', null, '""'],
    ['empty text', '', '""'],
  ])('%s', (_name, value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });
});

const row = (over: Partial<ReconcileRow>): ReconcileRow => ({
  id: 7,
  orderId: 'LM1001',
  email: 'b@x.io',
  productTitle: 'Gmail, "aged"',
  num: 2,
  paymentType: 'onchain',
  fulfillStatus: 'delivered',
  sellUsd: 10,
  costUsd: 13.5,
  profitUsd: -3.5,
  accsPlatformOrder: 'A-9',
  createdAt: '2026-03-01T00:00:00Z',
  ...over,
});

describe('reconciliation export', () => {
  const header = ['订单', '商品', '渠道', '状态', '售价', '成本', '利润', 'AccsMarket', '时间'];

  it('writes a BOM, the header and one row per loaded item, joined by CR LF', () => {
    const text = reconcileCsv(
      [
        row({}),
        row({
          id: 8,
          orderId: 'LM1002',
          productTitle: undefined,
          costUsd: undefined,
          profitUsd: undefined,
          accsPlatformOrder: null,
          paymentType: 'weixin',
          fulfillStatus: 'processing',
        }),
      ],
      header,
      (value) => `t:${String(value)}`,
    );
    expect(text.startsWith('\uFEFF')).toBe(true);
    const lines = text.slice(1).split('\r\n');
    expect(lines).toEqual([
      '"订单","商品","渠道","状态","售价","成本","利润","AccsMarket","时间"',
      '"LM1001","Gmail, ""aged""","onchain","delivered","10","13.5","-3.5","A-9","t:2026-03-01T00:00:00Z"',
      '"LM1002","","weixin","processing","10","","","","t:2026-03-01T00:00:00Z"',
    ]);
    expect(text).not.toMatch(/[^\r]\n/);
  });

  it('names the file by the UTC date, not the local one', () => {
    // 23:30 UTC is already the next day in Shanghai; the name keeps the UTC day.
    expect(reconcileFileName(new Date('2026-03-01T23:30:00Z'))).toBe('reconcile-2026-03-01.csv');
  });
});

describe('date limits', () => {
  it.each([
    ['2026-03-10', { max: '2026-03-05' }, '2026-03-05'],
    ['2026-03-01', { min: '2026-03-05' }, '2026-03-05'],
    ['2026-03-03', { min: '2026-03-01', max: '2026-03-05' }, '2026-03-03'],
    ['', { max: '2026-03-05' }, undefined],
  ])('%s within %j is %s', (day, limit, kept) => {
    expect(withinLimit(day, limit)).toBe(kept);
  });
});
