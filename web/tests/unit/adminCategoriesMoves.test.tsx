import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { variantDropTarget } from '../../admin/catalogue/catalogueContext';
import { toast } from '../../core/toast';
import { callsTo, catalogue, catalogueClient, renderCategories } from './adminCategoriesHarness';
import { stubFetch } from './helpers';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

// The variant list is its own feature; here it only needs to ask for a move.
vi.mock('../../admin/catalogue/variants/LogicalVariantsSection', () => ({
  LogicalVariantsSection: (props: {
    onMoveVariant: (v: { externalId: number; lvId: number; memberCount: number }) => void;
  }) => (
    <>
      <button
        type="button"
        onClick={() => props.onMoveVariant({ externalId: 501, lvId: 77, memberCount: 3 })}
      >
        move group
      </button>
      <button
        type="button"
        onClick={() => props.onMoveVariant({ externalId: 502, lvId: 78, memberCount: 1 })}
      >
        move single
      </button>
    </>
  ),
}));

const subRow = (code: string) =>
  document.querySelector<HTMLElement>(`li[data-subcategory-code="${code}"]`)!;

describe('move variant dialog', () => {
  it.each([
    [
      'move group',
      'categories.moveLogicalVariantToSubcategory',
      { lvId: 77, targetSubcategoryId: 11 },
      '将移动 3 个供应商商品及其库存',
    ],
    [
      'move single',
      'categories.moveVariantToSubcategory',
      { externalId: 502, targetSubcategoryId: 11 },
      '将移动 1 个供应商商品及其库存',
    ],
  ])('%s sends %s', async (button, path, input, facts) => {
    const { client } = await renderCategories();
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(within(subRow('Fresh')).getByRole('button', { name: '变体' }));
    fireEvent.click(within(subRow('Fresh')).getByRole('button', { name: button }));
    const dialog = await screen.findByRole('dialog', { name: '移动变体' });
    expect(within(dialog).getByText(facts)).toBeTruthy();
    expect(within(dialog).getByRole('option', { name: 'Aged中文 (Aged)' })).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: '确认' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('变体已移动'));
    expect(callsTo(client, path)).toEqual([input]);
  });

  it('finds where a dropped variant goes', () => {
    const list = catalogue();
    expect(variantDropTarget('movevar-sub:12', list)).toBe(12);
    expect(variantDropTarget('movevar-cat:1', list)).toBe(11);
    expect(variantDropTarget('movevar-cat:2', list)).toBeNull();
    expect(variantDropTarget('mergesub:1', list)).toBeNull();
  });
});

describe('move subcategory dialog', () => {
  it('offers only other categories and warns when the code was renamed', async () => {
    const client = catalogueClient((path) =>
      path === 'categories.moveSubcategoryToCategory'
        ? { movedProducts: 6, renamed: true, newCode: 'Aged-2' }
        : undefined,
    );
    await renderCategories({ client });
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(within(subRow('Aged')).getByRole('button', { name: '移动…' }));
    const dialog = await screen.findByRole('dialog', { name: '移动子分类' });
    const target = within(dialog).getByLabelText('目标分类');
    expect(within(target).queryByRole('option', { name: /telegram/ })).toBeNull();
    fireEvent.change(target, { target: { value: '3' } });
    expect(within(dialog).getByText('2 个供应商映射随之移动')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: '确认' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已移动 6 个商品'));
    expect(callsTo(client, 'categories.moveSubcategoryToCategory')).toEqual([
      { subcategoryId: 11, targetCategoryId: 3 },
    ]);
    expect(toast.message).toHaveBeenCalledWith('⚠️ 目标分类已有同名子分类，代码改为 Aged-2', {
      duration: 8000,
    });
    await screen.findByRole('heading', { name: '分类:gmail' });
  });
});

describe('name translation', () => {
  it('fills each language that answered and keeps the others', async () => {
    const fetchMock = stubFetch({ translated: '  Telegram  ' });
    fetchMock.mockImplementation(async (_url, init) => {
      const { target } = JSON.parse(String(init?.body)) as { target: string };
      const ok = target !== 'ja';
      return {
        ok,
        status: ok ? 200 : 500,
        json: async () => (ok ? { translated: ` ${target}-name ` } : { error: 'down' }),
      } as Response;
    });
    await renderCategories();
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.change(screen.getAllByLabelText('日文名')[0]!, { target: { value: '手書き' } });
    fireEvent.click(screen.getAllByRole('button', { name: 'AI 翻译' })[0]!);
    await waitFor(() =>
      expect(toast.success).toHaveBeenCalledWith('已根据中文生成英/日/韩文，可再修改'),
    );
    expect(screen.getAllByLabelText('英文名')[0]).toHaveProperty('value', 'en-name');
    expect(screen.getAllByLabelText('日文名')[0]).toHaveProperty('value', '手書き');
    expect(screen.getAllByLabelText('韩文名')[0]).toHaveProperty('value', 'ko-name');
    expect(fetchMock.mock.calls.map(([, init]) => JSON.parse(String(init?.body)))).toEqual([
      { text: 'telegram平台', target: 'en' },
      { text: 'telegram平台', target: 'ja' },
      { text: 'telegram平台', target: 'ko' },
    ]);
  });
});
