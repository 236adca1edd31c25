import { fireEvent, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { callsTo, card, openList, service } from './adminProductsHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const sub = (id: number, code: string, label: string) => ({
  id,
  category_id: 1,
  code,
  label_zh: label,
  label_en: code,
  icon: null,
  sort_order: id,
  enabled: true,
  auto_restock: false,
  restock_threshold: 0,
  restock_qty: 0,
  sourcing_mode: 'pool',
  supplier_links: [],
});

const platform = (id: number, code: string, label: string, subs: ReturnType<typeof sub>[]) => ({
  id,
  code,
  label_zh: label,
  label_en: code,
  icon: code,
  sort_order: id,
  enabled: true,
  subcategories: subs,
});

const catalogue = [
  platform(1, 'telegram', '电报', [sub(11, 'aged', '老号')]),
  platform(2, 'games', '游戏', [sub(21, 'steam', 'Steam'), sub(22, 'roblox', 'Roblox')]),
];

const variants = {
  items: [
    { id: 8, labelZh: '', members: [{ title: 'TG 2019', externalId: 1 }], memberCount: 3 },
    { id: 9, labelZh: '单个', members: [], memberCount: 1 },
  ],
};

describe('unified list: adding a binding', () => {
  const bindingService = () =>
    service((path) => {
      if (path === 'categories.listAdmin') return catalogue;
      if (path === 'categories.listLogicalVariants') return variants;
      return undefined;
    });
  const inCard = () => within(card('d-1'));

  it('preselects the platform guessed from the title and binds one variant', async () => {
    const client = await openList(bindingService());
    await waitFor(() => expect(inCard().getAllByRole('option', { name: '电报' })).toHaveLength(1));
    fireEvent.change(inCard().getByLabelText('选择供应商'), { target: { value: '3' } });
    expect((inCard().getByLabelText('平台') as HTMLSelectElement).value).toBe('telegram');
    expect((inCard().getByLabelText('子分类') as HTMLSelectElement).value).toBe('aged');
    const variant = await inCard().findByRole('option', { name: 'TG 2019 (×3)' });
    expect(inCard().getByRole('option', { name: '单个' })).toBeTruthy();
    fireEvent.change(inCard().getByLabelText('规格'), {
      target: { value: variant.getAttribute('value') },
    });
    fireEvent.click(inCard().getByRole('button', { name: '添加' }));
    await waitFor(() =>
      expect(callsTo(client, 'unifiedProducts.addProductBinding')).toEqual([
        {
          productId: 1,
          supplierId: 3,
          category: 'telegram',
          subcategory: 'aged',
          logicalVariantId: 8,
        },
      ]),
    );
  });

  it('wants a subcategory for an umbrella platform', async () => {
    await openList(bindingService());
    await waitFor(() => expect(inCard().getAllByRole('option', { name: '游戏' })).toHaveLength(1));
    fireEvent.change(inCard().getByLabelText('选择供应商'), { target: { value: '3' } });
    fireEvent.change(inCard().getByLabelText('平台'), { target: { value: 'games' } });
    const add = inCard().getByRole('button', { name: '添加' }) as HTMLButtonElement;
    expect(inCard().getByRole('option', { name: '请选择子分类' })).toBeTruthy();
    expect(add.disabled).toBe(true);
    fireEvent.change(inCard().getByLabelText('子分类'), { target: { value: 'roblox' } });
    expect(add.disabled).toBe(false);
  });
});
