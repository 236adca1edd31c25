import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ProductsScreen from '../../admin/products/ProductsScreen';
import { AdminRouteProvider } from '../../admin/routes/AdminRouteProvider';
import { toast } from '../../core/toast';
import { fakeAdminClient, renderAdmin } from './adminHarness';
import { routeFetch, shopProduct } from './adminProductEditorHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

afterEach(() => {
  vi.useRealTimers();
});

function service() {
  return fakeAdminClient((path) => {
    switch (path) {
      case 'products.listForAdmin':
        return { items: [shopProduct(), shopProduct({ id: 42, title: 'Gmail 新号' })] };
      case 'unifiedProducts.listForAdmin':
        return { items: [], nextCursor: null, total: 0 };
      case 'products.create':
        return { id: 41 };
      case 'categories.segmentRefs':
        return { refs: {} };
      default:
        return [];
    }
  });
}

async function openPanel(client = service()) {
  await renderAdmin(
    <AdminRouteProvider>
      <ProductsScreen />
    </AdminRouteProvider>,
    { client },
  );
  await screen.findByText('2 个商品');
  return client;
}

const listInputs = (client: ReturnType<typeof service>) =>
  client.query.mock.calls
    .filter(([path]) => path === 'unifiedProducts.listForAdmin')
    .map(([, input]) => input as { search?: string });

const choose = (tab: string) =>
  fireEvent.mouseDown(screen.getByRole('tab', { name: tab }), { button: 0 });

describe('products panel', () => {
  it('applies the search 350 ms after the last keystroke, trimmed', async () => {
    const client = await openPanel();
    await waitFor(() => expect(listInputs(client)).toHaveLength(1));
    vi.useFakeTimers();
    const box = screen.getByPlaceholderText('搜索商品标题');
    fireEvent.change(box, { target: { value: ' tg' } });
    await act(async () => vi.advanceTimersByTime(300));
    fireEvent.change(box, { target: { value: ' tg 老号 ' } });
    await act(async () => vi.advanceTimersByTime(349));
    expect(listInputs(client).some((input) => input.search !== undefined)).toBe(false);
    await act(async () => vi.advanceTimersByTime(1));
    vi.useRealTimers();
    await waitFor(() => expect(listInputs(client).at(-1)).toMatchObject({ search: 'tg 老号' }));
    expect(listInputs(client).filter((input) => input.search !== undefined)).toHaveLength(1);
  });

  it('offers AI creation only as a disabled choice and shows the manual form', async () => {
    await openPanel();
    choose('添加商品');
    const ai = await screen.findByRole('radio', { name: '✨ AI 智能添加' });
    expect((ai as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('radio', { name: '手动表单' }).getAttribute('aria-checked')).toBe(
      'true',
    );
    expect(screen.getByRole('note').textContent).toBe('AI 智能添加暂未开放，请使用手动表单。');
    expect(screen.getByRole('heading', { name: '添加商品' })).toBeTruthy();
  });

  it('edits the chosen product and reloads the shop list after saving', async () => {
    routeFetch(() => [404, {}]);
    const client = await openPanel();
    choose('搜索编辑');
    fireEvent.change(await screen.findByLabelText('选择商品'), { target: { value: '41' } });
    await screen.findByText('商品 ID #41 · 自动发货');
    const before = client.query.mock.calls.filter(([p]) => p === 'products.listForAdmin').length;
    fireEvent.click(screen.getByRole('button', { name: '保存修改' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('商品已更新'));
    await waitFor(() =>
      expect(client.query.mock.calls.filter(([p]) => p === 'products.listForAdmin').length).toBe(
        before + 1,
      ),
    );
  });
});

describe('title back-fill', () => {
  it('repeats until the service is done and toasts the total', async () => {
    const rounds = [
      { translated: 20, remaining: 15, done: false },
      { translated: 15, done: true },
    ];
    const { calls } = routeFetch(() => [200, rounds.shift()]);
    await openPanel();
    fireEvent.click(screen.getByRole('button', { name: '补全标题翻译' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('标题补全完成，共翻译 35 个'));
    // A Chinese console fills in the English titles.
    expect(calls.map((c) => c.path + c.query)).toEqual([
      '/api/accsmarket/translate-titles?target=en',
      '/api/accsmarket/translate-titles?target=en',
    ]);
  });

  it('stops at the first refusal with the service message', async () => {
    const { calls } = routeFetch(() => [500, { error: '供应商接口不可用' }]);
    await openPanel();
    fireEvent.click(screen.getByRole('button', { name: '补全标题翻译' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('供应商接口不可用'));
    expect(calls).toHaveLength(1);
  });
});
