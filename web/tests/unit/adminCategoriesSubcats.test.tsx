import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { BUYACCS_ID_ERROR } from '../../admin/catalogue/rules';
import { toast } from '../../core/toast';
import { rpcFailure } from './adminHarness';
import { callsTo, catalogueClient, renderCategories } from './adminCategoriesHarness';
import { stubFetch } from './helpers';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const subRow = (code: string) =>
  document.querySelector<HTMLElement>(`li[data-subcategory-code="${code}"]`)!;

async function openSection(code: string, tab: string, client = catalogueClient()) {
  const view = await renderCategories({ client });
  await screen.findByRole('heading', { name: '分类:telegram' });
  fireEvent.click(within(subRow(code)).getByRole('button', { name: tab }));
  return view;
}

describe('supplier mappings', () => {
  it.each([
    ['19:1', '19:1'],
    ['70', '70'],
    ['  ', null],
  ])('links BuyAccs id %j as %j', async (typed, sent) => {
    const { client } = await openSection('Fresh', '供应商');
    const row = subRow('Fresh');
    fireEvent.change(within(row).getByLabelText('供应商'), { target: { value: '2' } });
    fireEvent.change(within(row).getByLabelText('新关联：BuyAccs 的分类 ID'), {
      target: { value: typed },
    });
    fireEvent.click(within(row).getByRole('button', { name: '关联' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已关联'));
    expect(callsTo(client, 'categories.setSupplierLink')).toEqual([
      { subcategoryId: 12, supplierId: 2, externalCatId: sent, enabled: true },
    ]);
    expect(within(row).getByLabelText('新关联：BuyAccs 的分类 ID')).toHaveProperty('value', '');
  });

  it('refuses a malformed BuyAccs id before sending, on a new and on an existing mapping', async () => {
    const { client } = await openSection('Aged', '供应商');
    const row = subRow('Aged');
    fireEvent.change(within(row).getByLabelText('供应商'), { target: { value: '2' } });
    fireEvent.change(within(row).getByLabelText('新关联：BuyAccs 的分类 ID'), {
      target: { value: '19-1' },
    });
    fireEvent.click(within(row).getByRole('button', { name: '关联' }));
    const existing = within(row).getByLabelText('BuyAccs 的分类 ID');
    fireEvent.change(existing, { target: { value: '19-1' } });
    fireEvent.blur(existing);
    expect(toast.error).toHaveBeenCalledTimes(2);
    expect(toast.error).toHaveBeenCalledWith(BUYACCS_ID_ERROR);
    expect(callsTo(client, 'categories.setSupplierLink')).toEqual([]);
  });

  it('saves a changed id of another supplier when the field is left', async () => {
    const { client } = await openSection('Aged', '供应商');
    const input = within(subRow('Aged')).getByLabelText('AccsMarket 的分类 ID');
    fireEvent.blur(input);
    fireEvent.change(input, { target: { value: ' 13 ' } });
    fireEvent.blur(input);
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已更新'));
    expect(callsTo(client, 'categories.setSupplierLink')).toEqual([
      { subcategoryId: 11, supplierId: 1, externalCatId: '13', enabled: true },
    ]);
  });

  it('asks before unlinking and sends nothing on cancel', async () => {
    const { client } = await openSection('Aged', '供应商');
    fireEvent.click(within(subRow('Aged')).getAllByRole('button', { name: '解除关联' })[1]!);
    let dialog = await screen.findByRole('dialog');
    expect(
      within(dialog).getByText('解除子分类「Aged中文」与供应商「BuyAccs」（分类 19:1）的关联？'),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsTo(client, 'categories.removeSupplierLink')).toEqual([]);

    fireEvent.click(within(subRow('Aged')).getAllByRole('button', { name: '解除关联' })[1]!);
    dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: '解除关联' }));
    await waitFor(() => expect(callsTo(client, 'categories.removeSupplierLink')).toEqual([102]));
  });

  it('picks a BuyAccs category and subcategory from the tree into the new mapping', async () => {
    const fetchMock = stubFetch({
      configured: true,
      categories: [
        { id: 19, name: 'Telegram', alias: 'tg', subcategories: [{ id: 1, name: 'Aged' }] },
        { id: 70, name: 'Discord', alias: '', subcategories: [] },
      ],
    });
    await openSection('Fresh', '供应商');
    const row = subRow('Fresh');
    fireEvent.change(within(row).getByLabelText('供应商'), { target: { value: '2' } });
    fireEvent.click(within(row).getByRole('button', { name: '从 buy-accs 分类树选择' }));
    const picker = await screen.findByRole('dialog', { name: '🌳 buy-accs 分类树' });
    expect(String(fetchMock.mock.calls[0]![0])).toMatch(/\/api\/buyaccs\/categories$/);
    fireEvent.change(await within(picker).findByLabelText('搜索大类(如 telegram)…'), {
      target: { value: 'TG' },
    });
    expect(within(picker).queryByText('Discord')).toBeNull();
    fireEvent.click(within(picker).getByRole('button', { name: /Telegram/ }));
    fireEvent.click(within(picker).getByRole('button', { name: /Aged/ }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(within(row).getByLabelText('新关联：BuyAccs 的分类 ID')).toHaveProperty('value', '19:1');
  });

  it('tells when the BuyAccs key is missing', async () => {
    stubFetch({ configured: false });
    await openSection('Fresh', '供应商');
    fireEvent.change(within(subRow('Fresh')).getByLabelText('供应商'), { target: { value: '2' } });
    fireEvent.click(
      within(subRow('Fresh')).getByRole('button', { name: '从 buy-accs 分类树选择' }),
    );
    expect(await screen.findByText('未配置 BUYACCS_API_KEY')).toBeTruthy();
  });
});

describe('subcategory editing', () => {
  it('truncates restock counts to at least 0 and minimum-order values to at least 1', async () => {
    const { client } = await openSection('Aged', '编辑');
    const row = subRow('Aged');
    await waitFor(() =>
      expect(within(row).getByLabelText('最少购买数量')).toHaveProperty('value', '5'),
    );
    fireEvent.click(within(row).getByRole('switch', { name: '自动补货' }));
    fireEvent.change(within(row).getByLabelText('补货阈值'), { target: { value: '-3' } });
    fireEvent.change(within(row).getByLabelText('补货数量'), { target: { value: '2.9' } });
    fireEvent.change(within(row).getByLabelText('最少购买数量'), { target: { value: '0' } });
    fireEvent.change(within(row).getByLabelText('递增步长'), { target: { value: '' } });
    fireEvent.change(within(row).getByLabelText('图标键（留空则继承分类）'), {
      target: { value: '  ' },
    });
    fireEvent.click(within(row).getByRole('button', { name: '保存' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已保存'));
    expect(callsTo(client, 'categories.upsertSubcategory')).toEqual([
      expect.objectContaining({
        id: 11,
        icon: null,
        autoRestock: true,
        restockThreshold: 0,
        restockQty: 2,
        sourcingMode: 'pool',
      }),
    ]);
    expect(callsTo(client, 'settings.setMinOrderRule')).toEqual([
      { category: 'telegram', subcategory: 'Aged', min: 1, step: 1 },
    ]);
    expect(within(subRow('Aged')).queryByLabelText('递增步长')).toBeNull();
  });

  it('stops at the first failure and keeps the section open', async () => {
    const client = catalogueClient((path) =>
      path === 'categories.upsertSubcategory' ? rpcFailure('BAD_REQUEST', 'code taken') : undefined,
    );
    await openSection('Aged', '编辑', client);
    fireEvent.click(within(subRow('Aged')).getByRole('button', { name: '保存' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('code taken'));
    expect(callsTo(client, 'settings.setMinOrderRule')).toEqual([]);
    expect(within(subRow('Aged')).getByLabelText('递增步长')).toBeTruthy();
  });

  it('flips the sourcing chip back when the change fails', async () => {
    const client = catalogueClient((path) =>
      path === 'categories.upsertSubcategory' ? rpcFailure('INTERNAL') : undefined,
    );
    await renderCategories({ client });
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(within(subRow('Fresh')).getByRole('button', { name: '直购' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalled());
    expect(within(subRow('Fresh')).getByRole('button', { name: '直购' })).toBeTruthy();
    expect(callsTo(client, 'categories.upsertSubcategory')).toEqual([
      expect.objectContaining({ id: 12, sourcingMode: 'pool', enabled: true }),
    ]);
  });

  it('asks before deleting a subcategory and sends nothing on cancel', async () => {
    const { client } = await renderCategories();
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(within(subRow('Fresh')).getByRole('button', { name: '删除' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('删除子分类「Fresh中文」及其供应商映射？')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsTo(client, 'categories.removeSubcategory')).toEqual([]);
  });
});

describe('promote dialog', () => {
  it('presets the code from the subcategory, refuses a code with a space, sends trimmed values', async () => {
    const client = catalogueClient((path) =>
      path === 'categories.promoteSubcategory' ? { categoryId: 3, movedProducts: 4 } : undefined,
    );
    await renderCategories({ client });
    await screen.findByRole('heading', { name: '分类:telegram' });
    fireEvent.click(within(subRow('Aged')).getByRole('button', { name: '升级…' }));
    const dialog = await screen.findByRole('dialog', { name: '升级为独立平台' });
    const code = within(dialog).getByLabelText('新平台代码');
    expect(code).toHaveProperty('value', 'aged');
    expect(within(dialog).getByText('2 个供应商映射随之移动')).toBeTruthy();
    const confirm = within(dialog).getByRole('button', { name: '确认' });
    fireEvent.change(code, { target: { value: 'aged tg' } });
    expect(code.getAttribute('aria-invalid')).toBe('true');
    expect(confirm).toHaveProperty('disabled', true);
    fireEvent.change(code, { target: { value: ' aged-tg ' } });
    fireEvent.change(within(dialog).getByLabelText('中文名'), { target: { value: '  ' } });
    fireEvent.click(confirm);
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已升级，移动了 4 个商品'));
    expect(callsTo(client, 'categories.promoteSubcategory')).toEqual([
      { subcategoryId: 11, code: 'aged-tg', labelZh: 'Aged中文', labelEn: 'Aged' },
    ]);
    await screen.findByRole('heading', { name: '分类:gmail' });
  });
});
