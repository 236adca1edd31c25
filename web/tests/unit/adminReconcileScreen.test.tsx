import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import ReconcileScreen from '../../admin/reconcile/ReconcileScreen';
import type { ReconcileRow } from '../../core/rpc/contract/reconcile';
import { fakeAdminClient, renderAdmin } from './adminHarness';

const item = (id: number, orderId: string, over: Partial<ReconcileRow> = {}): ReconcileRow => ({
  id,
  orderId,
  email: 'b@x.io',
  productTitle: 'Gmail',
  num: 1,
  paymentType: 'balance',
  fulfillStatus: 'delivered',
  sellUsd: 12,
  costUsd: 9,
  profitUsd: 3,
  accsPlatformOrder: null,
  createdAt: '2026-03-01T00:00:00Z',
  ...over,
});

const summary = { orderCount: 3, sellTotal: 36, costTotal: 40.5, profitTotal: -4.5 };

function service() {
  return fakeAdminClient((path, input) => {
    const { cursor } = (input ?? {}) as { cursor?: string };
    if (path === 'reconcile.list') {
      return cursor
        ? { items: [item(3, 'LM-C')] }
        : {
            items: [item(1, 'LM-A'), item(2, 'LM-B', { profitUsd: -7.5 })],
            summary,
            nextCursor: 'p2',
          };
    }
    if (path === 'reconcile.detail') return { snapshot: null, supplierOrders: [] };
    return null;
  });
}

describe('reconciliation panel', () => {
  it('asks for a row detail by its internal id, not the order number', async () => {
    const client = service();
    await renderAdmin(<ReconcileScreen />, { client });
    const row = (await screen.findByText('LM-B')).closest('tr')!;
    fireEvent.click(within(row).getByRole('button', { name: '展开详情' }));
    expect(await screen.findByText('没有关联的供应商采购记录')).toBeTruthy();
    expect(client.query).toHaveBeenCalledWith('reconcile.detail', { orderId: 2 });
    expect(within(row).getByRole('button', { name: '收起详情' })).toBeTruthy();
  });

  it('shows the summary with a red loss and exports exactly the rows loaded', async () => {
    const client = service();
    const blobs: Blob[] = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      blobs.push(blob as Blob);
      return 'blob:csv';
    });
    await renderAdmin(<ReconcileScreen />, { client });
    await screen.findByText('LM-A');
    const loss = screen.getByText('-$4.50');
    expect(loss.className).toMatch(/text-red/);
    expect(screen.getByText('$40.50')).toBeTruthy();

    const exportButton = screen.getByRole('button', { name: '导出 CSV' });
    fireEvent.click(exportButton);
    fireEvent.click(screen.getByRole('button', { name: '加载更多' }));
    await screen.findByText('LM-C');
    fireEvent.click(exportButton);
    await waitFor(() => expect(blobs).toHaveLength(2));
    const files = await Promise.all(blobs.map((blob) => blob.text()));
    const orders = (text: string) =>
      text
        .split('\r\n')
        .slice(1)
        .map((line) => line.split(',')[0]);
    expect(orders(files[0]!)).toEqual(['"LM-A"', '"LM-B"']);
    expect(orders(files[1]!)).toEqual(['"LM-A"', '"LM-B"', '"LM-C"']);
    expect(blobs[0]!.type).toBe('text/csv;charset=utf-8');
  });
});
