import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { useScreenOrder } from '../../admin/products/list/useScreenOrder';
import { toast } from '../../core/toast';
import { renderAdmin, rpcFailure } from './adminHarness';
import { bindings, callsTo, card, grips, openList, service } from './adminProductsHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

describe('unified list: drag grips', () => {
  it('shows grips on shop cards only while the list is unfiltered', async () => {
    await openList();
    expect(grips()).toHaveLength(2);
    expect(
      [...document.querySelectorAll('[data-drag-id]')].map((e) => e.getAttribute('data-drag-id')),
    ).toEqual(['1', '2']);
    fireEvent.click(screen.getByRole('button', { name: '自营' }));
    await waitFor(() => expect(grips()).toHaveLength(0));
    fireEvent.click(screen.getByRole('button', { name: '全部' }));
    await waitFor(() => expect(grips()).toHaveLength(2));
    fireEvent.change(screen.getByLabelText('全部分类'), { target: { value: 'telegram' } });
    await waitFor(() => expect(grips()).toHaveLength(0));
  });
});

describe('unified list: ratios', () => {
  it.each([
    ['0', null],
    ['2', null],
    ['2.5', { markupRatio: 2.5, originRatio: 3 }],
  ])('a selling ratio of %s sends %o', async (typed, sent) => {
    const client = await openList();
    const field = within(card('d-1')).getByLabelText('售价×');
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.blur(field);
    if (sent === null) {
      // Leave room for a save that should not happen before checking that none did.
      await act(async () => {});
      expect(callsTo(client, 'unifiedProducts.setSupplier')).toEqual([]);
    } else {
      await waitFor(() =>
        expect(callsTo(client, 'unifiedProducts.setSupplier')).toEqual([
          { id: 'd-1', supplierId: 3, introOverride: 'kami', ...sent },
        ]),
      );
    }
  });
});

describe('unified list: bulk assignment', () => {
  async function askBulk() {
    const client = await openList();
    fireEvent.change(screen.getByLabelText('全部分类'), { target: { value: 'telegram' } });
    fireEvent.click(await screen.findByRole('button', { name: '应用' }));
    return { client, dialog: await screen.findByRole('dialog', { name: '确认批量分配供应商？' }) };
  }

  it('names the category and its product count and sends nothing on cancel', async () => {
    const { client, dialog } = await askBulk();
    expect(dialog.textContent).toContain(
      '「电报」分类下最多 12 个商品的供应商将改为：未分配（清除）',
    );
    fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsTo(client, 'unifiedProducts.setSupplierByCategory')).toEqual([]);
  });

  it('sends supplierId null for "Unassigned (clear)" once confirmed', async () => {
    const { client, dialog } = await askBulk();
    fireEvent.click(within(dialog).getByRole('button', { name: '应用' }));
    await waitFor(() =>
      expect(callsTo(client, 'unifiedProducts.setSupplierByCategory')).toEqual([
        { category: 'telegram', supplierId: null },
      ]),
    );
  });
});

describe('unified list: bindings', () => {
  it.each([
    [0, 'AccsMarket', true],
    [1, 'BuyAccs', false],
  ])(
    'removing binding %i names %s and says whether the next becomes primary',
    async (index, name, primary) => {
      const client = await openList();
      fireEvent.click(within(card('d-1')).getByRole('button', { name: /2 个货源/ }));
      const remove = await within(card('d-1')).findByRole('button', {
        name: new RegExp(`移除货源 ${name}`),
      });
      fireEvent.click(remove);
      const dialog = await screen.findByRole('dialog', { name: '移除货源？' });
      expect(dialog.textContent).toContain(name);
      expect(dialog.textContent?.includes('下一个货源将成为主货源')).toBe(primary);
      fireEvent.click(within(dialog).getByRole('button', { name: '移除货源' }));
      await waitFor(() =>
        expect(callsTo(client, 'unifiedProducts.removeProductBinding')).toEqual([
          { id: bindings[index]!.id },
        ]),
      );
    },
  );
});

function OrderProbe({ ids }: { ids: string[] }) {
  const [filterKey, setFilterKey] = useState('all');
  const { order, commitOrder } = useScreenOrder(filterKey);
  return (
    <>
      <button type="button" onClick={() => setFilterKey('domestic')}>
        filter
      </button>
      <output data-testid="order">{order ? order.join(',') : 'none'}</output>
      <button type="button" onClick={() => void commitOrder(ids)}>
        drop
      </button>
    </>
  );
}

describe('screen order after a drop', () => {
  it('sends only shop numbers and keeps the order until the filters change', async () => {
    const client = service();
    await renderAdmin(<OrderProbe ids={['d-2', 'a-5', 'd-1']} />, { client });
    fireEvent.click(screen.getByRole('button', { name: 'drop' }));
    await waitFor(() =>
      expect(callsTo(client, 'unifiedProducts.reorderProducts')).toEqual([{ ids: [2, 1] }]),
    );
    expect(screen.getByTestId('order').textContent).toBe('d-2,a-5,d-1');
    fireEvent.click(screen.getByRole('button', { name: 'filter' }));
    expect(screen.getByTestId('order').textContent).toBe('none');
  });

  it('drops the order and says so when the service refuses', async () => {
    const client = service((path) =>
      path === 'unifiedProducts.reorderProducts' ? rpcFailure('CONFLICT', '顺序已变') : undefined,
    );
    await renderAdmin(<OrderProbe ids={['d-2', 'd-1']} />, { client });
    fireEvent.click(screen.getByRole('button', { name: 'drop' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('顺序已变'));
    expect(screen.getByTestId('order').textContent).toBe('none');
  });
});
