import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useEffect } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { useAdminCategoryFocus } from '../../admin/routes/AdminRouteProvider';
import { toast } from '../../core/toast';
import { rpcFailure } from './adminHarness';
import { callsTo, catalogueClient, renderCategories } from './adminCategoriesHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const shownCodes = () =>
  [...document.querySelectorAll('li[data-category-code]')].map((li) =>
    li.getAttribute('data-category-code'),
  );

const categoryRow = (code: string) =>
  document.querySelector<HTMLElement>(`li[data-category-code="${code}"]`)!;

describe('categories panel: first view', () => {
  it.each([
    [
      'zh' as const,
      'telegram平台',
      '分类:telegram',
      'AccsMarket:12, BuyAccs:19:1',
      '已停用',
      '直购',
    ],
    [
      'en' as const,
      'Telegram',
      'Category:telegram',
      'AccsMarket:12, BuyAccs:19:1',
      'Disabled',
      'Direct',
    ],
  ])('renders in %s', async (locale, name, header, links, disabled, direct) => {
    await renderCategories({ locale });
    await screen.findByRole('heading', { name: header });
    expect(shownCodes()).toEqual(['telegram', 'games', 'gmail']);
    expect(within(categoryRow('telegram')).getByText(name)).toBeTruthy();
    expect(within(categoryRow('gmail')).getByRole('button', { name: disabled })).toBeTruthy();
    expect(screen.getByText(links)).toBeTruthy();
    expect(screen.getByRole('button', { name: direct })).toBeTruthy();
    expect(screen.getByText(locale === 'zh' ? '老号说明' : 'Aged note')).toBeTruthy();
  });

  it('takes the stored direct-mode values over the defaults', async () => {
    await renderCategories();
    await waitFor(() =>
      expect(screen.getByLabelText('余额告警阈值（美元）')).toHaveProperty('value', '50'),
    );
    expect(screen.getByRole('switch', { name: '启用直购模式' }).getAttribute('aria-checked')).toBe(
      'true',
    );
    expect(screen.getByLabelText('告警去重窗口（毫秒）')).toHaveProperty('value', '3600000');
    expect(screen.getAllByText('≈ 60 分钟')).toHaveLength(1);
  });
});

describe('categories panel: changes', () => {
  it('creates a category from a trimmed code and selects it', async () => {
    const { client } = await renderCategories();
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(screen.getByRole('button', { name: '＋ 新建分类' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('分类代码（英文，例如 telegram）：'), {
      target: { value: '  reddit  ' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '创建' }));
    await screen.findByRole('heading', { name: '分类:reddit' });
    expect(callsTo(client, 'categories.upsertCategory')).toEqual([
      {
        code: 'reddit',
        labelZh: 'reddit',
        labelEn: 'reddit',
        icon: 'user-circle',
        sortOrder: 4,
        enabled: true,
      },
    ]);
    expect(toast.success).toHaveBeenCalledWith('分类已创建');
  });

  it('shows a new order at once and falls back to the server order when saving it fails', async () => {
    let fail: (error: Error) => void = () => {};
    const client = catalogueClient((path) =>
      path === 'categories.reorderCategories'
        ? new Promise((_, reject) => {
            fail = reject;
          })
        : undefined,
    );
    await renderCategories({ client });
    await screen.findByRole('heading', { name: '分类:telegram' });
    const grip = within(categoryRow('telegram')).getByRole('button', { name: /拖动排序/ });
    fireEvent.keyDown(grip, { key: 'ArrowDown', altKey: true });
    await waitFor(() => expect(shownCodes()).toEqual(['games', 'telegram', 'gmail']));
    expect(callsTo(client, 'categories.reorderCategories')).toEqual([{ ids: [2, 1, 3] }]);
    await act(async () => fail(rpcFailure('BAD_REQUEST', 'order refused')));
    await waitFor(() => expect(shownCodes()).toEqual(['telegram', 'games', 'gmail']));
    expect(toast.error).toHaveBeenCalledWith('order refused');
  });

  it('flips a category chip with its stored fields and the new flag', async () => {
    const { client } = await renderCategories();
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(within(categoryRow('gmail')).getByRole('button', { name: '已停用' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已启用'));
    expect(callsTo(client, 'categories.upsertCategory')).toEqual([
      {
        id: 3,
        code: 'gmail',
        labelZh: 'gmail平台',
        labelEn: 'Gmail',
        icon: 'gmail',
        sortOrder: 3,
        enabled: true,
      },
    ]);
  });

  it('asks before deleting a category, naming it and its subcategory count', async () => {
    const { client } = await renderCategories();
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(screen.getByRole('button', { name: '删除分类' }));
    let dialog = await screen.findByRole('dialog');
    expect(
      within(dialog).getByText('删除分类「telegram平台」及其全部子分类和供应商映射？'),
    ).toBeTruthy();
    expect(within(dialog).getByText('将一并删除 2 个子分类。')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsTo(client, 'categories.removeCategory')).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: '删除分类' }));
    dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(callsTo(client, 'categories.removeCategory')).toEqual([1]));
  });

  it('merges a category and warns about the mappings the merge dropped', async () => {
    const client = catalogueClient((path) =>
      path === 'categories.mergeCategoryInto'
        ? {
            movedSubs: 2,
            movedProducts: 5,
            droppedLinks: [{ supplierId: 2, externalCatId: '19:1' }],
          }
        : undefined,
    );
    await renderCategories({ client });
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(within(categoryRow('telegram')).getByRole('button', { name: '↓ 降级…' }));
    const dialog = await screen.findByRole('dialog', { name: '降级为子分类' });
    expect(within(dialog).getByText('将移动 2 个子分类、2 个供应商映射')).toBeTruthy();
    fireEvent.click(within(dialog).getByLabelText(/保留子分类/));
    fireEvent.click(within(dialog).getByRole('button', { name: '确认' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已并入：2 个子分类，5 个商品'));
    expect(callsTo(client, 'categories.mergeCategoryInto')).toEqual([
      { sourceCategoryId: 1, targetCategoryId: 2, mode: 'preserve' },
    ]);
    expect(toast.message).toHaveBeenCalledWith('⚠️ 有 1 个供应商映射未能保留：#2:19:1', {
      duration: 12000,
    });
    await screen.findByRole('heading', { name: '分类:games' });
  });

  it.each([
    ['余额告警阈值（美元）', '100001'],
    ['告警去重窗口（毫秒）', '86400001'],
  ])('refuses a direct-mode save with %s = %s without sending', async (label, value) => {
    const { client } = await renderCategories();
    await waitFor(() =>
      expect(screen.getByLabelText('余额告警阈值（美元）')).toHaveProperty('value', '50'),
    );
    fireEvent.change(screen.getByLabelText(label), { target: { value } });
    fireEvent.click(screen.getByRole('button', { name: '保存直购设置' }));
    expect(toast.error).toHaveBeenCalledWith('保存失败——请检查数值范围');
    expect(callsTo(client, 'settings.setDirectOpsConfig')).toEqual([]);
  });

  it('opens on the category another panel asked for and flashes the subcategory', async () => {
    function Ask() {
      const { focusCategory } = useAdminCategoryFocus();
      useEffect(
        () => focusCategory({ categoryCode: 'telegram', subcategoryCode: 'Fresh' }),
        [focusCategory],
      );
      return null;
    }
    await renderCategories({ before: <Ask /> });
    await screen.findByRole('heading', { name: '分类:telegram' });
    const row = await waitFor(() => {
      const node = document.querySelector('li[data-subcategory-code="Fresh"]')!;
      expect(node.className).toContain('ring-amber-400');
      return node;
    });
    await waitFor(() => expect(row.className).not.toContain('ring-amber-400'), { timeout: 3000 });
  });
});
