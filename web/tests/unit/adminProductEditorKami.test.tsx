import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ProductEditor } from '../../admin/products/editor/ProductEditor';
import { fakeAdminClient, renderAdmin } from './adminHarness';
import { routeFetch, shopProduct } from './adminProductEditorHarness';
import { flushPromises } from './helpers';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const plan = {
  formatSegId: 'seg-1',
  formatSegLabel: '卡密格式',
  subcategories: [
    {
      subId: 1,
      code: 'aged',
      labelZh: '老号',
      labelEn: 'Aged',
      existingOverrideRaw: '{"seg-9":{"zh":"别的"}}',
    },
    { subId: 2, code: 'fresh', labelZh: '新号', labelEn: 'Fresh', existingOverrideRaw: null },
    { subId: 3, code: 'premium', labelZh: '会员', labelEn: 'Premium', existingOverrideRaw: null },
  ],
};

/** Extraction answers wait until the test releases them, one by one. */
function kamiService() {
  const held: Array<() => void> = [];
  const fetched = routeFetch((path, body) => {
    const request = body as { mode: string; code?: string };
    if (!path.endsWith('/api/admin/subcategory-kami')) return [404, {}];
    if (request.mode === 'plan') return [200, plan];
    return new Promise((resolve) =>
      held.push(() =>
        resolve([
          200,
          { skip: false, reason: '', zh: `${request.code} 格式`, en: `${request.code} format` },
        ]),
      ),
    );
  });
  const extracts = () =>
    fetched.calls
      .filter((c) => (c.body as { mode: string }).mode === 'extract')
      .map((c) => (c.body as { code: string }).code);
  return { held, extracts };
}

async function openTool(client = fakeAdminClient(() => ({ refs: {} }))) {
  await renderAdmin(<ProductEditor mode="edit" product={shopProduct()} />, { client });
  fireEvent.click(screen.getByRole('button', { name: '调整子分类段落' }));
  return screen.findByRole('dialog', { name: '子分类卡密格式覆盖' });
}

describe('key-delivery override tool', () => {
  it('stops extracting once the dialog is closed', async () => {
    const { held, extracts } = kamiService();
    await openTool();
    await waitFor(() => expect(extracts()).toEqual(['aged']));
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await act(async () => held[0]!());
    // Give a would-be next step every chance to run before checking that it did not.
    await act(flushPromises);
    expect(extracts()).toEqual(['aged']);
  });

  it('extracts one after another and writes checked rows merged into their overrides', async () => {
    const { held, extracts } = kamiService();
    const client = fakeAdminClient((path) =>
      path === 'categories.segmentRefs' ? { refs: {} } : null,
    );
    await openTool(client);
    for (let i = 0; i < 3; i++) {
      await waitFor(() => expect(held).toHaveLength(i + 1));
      await act(async () => held[i]!());
    }
    expect(extracts()).toEqual(['aged', 'fresh', 'premium']);
    const write = await screen.findByRole('button', { name: '写入已勾选（3）' });
    await waitFor(() => expect((write as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole('checkbox', { name: '新号 / Fresh (fresh)' }));
    fireEvent.click(await screen.findByRole('button', { name: '写入已勾选（2）' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    const writes = client.mutation.mock.calls.filter(
      ([path]) => path === 'categories.setSubcategoryContent',
    );
    expect(writes.map(([, input]) => input)).toEqual([
      {
        id: 1,
        overrides: { 'seg-9': { zh: '别的' }, 'seg-1': { zh: 'aged 格式', en: 'aged format' } },
      },
      { id: 3, overrides: { 'seg-1': { zh: 'premium 格式', en: 'premium format' } } },
    ]);
  });
});
