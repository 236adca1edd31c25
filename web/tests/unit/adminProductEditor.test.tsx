import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ProductEditor } from '../../admin/products/editor/ProductEditor';
import type { SaveProductInput } from '../../core/rpc/contract/products';
import { toast } from '../../core/toast';
import { translateTiming } from '../../admin/catalogue/translate';
import { fakeAdminClient, renderAdmin } from './adminHarness';
import {
  echoTranslate,
  routeFetch,
  shopProduct,
  translateCount,
} from './adminProductEditorHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

function service(refs: Record<string, unknown[]> = {}, create?: () => unknown) {
  return fakeAdminClient((path) => {
    if (path === 'products.create') return create ? create() : { id: 77 };
    if (path === 'categories.segmentRefs') return { refs };
    return null;
  });
}

const creates = (client: ReturnType<typeof service>) =>
  client.mutation.mock.calls
    .filter(([path]) => path === 'products.create')
    .map(([, input]) => input as SaveProductInput);

const valueOf = (element: HTMLElement) => (element as HTMLInputElement).value;

const type = (label: string | RegExp, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });

function fillCreateForm() {
  type('商品标题', 'Gmail 新号');
  type('售价（元）', '9.9');
  type('原价（元）', '19.9');
  type('图片地址', 'https://img.example/g.png');
  type('第 1 段', '**新号**，秒发');
}

describe('product editor: saving', () => {
  it('translates on the first save only, and a double click creates one product', async () => {
    const { calls } = routeFetch(echoTranslate);
    const client = service();
    await renderAdmin(<ProductEditor mode="create" />, { client });
    fillCreateForm();
    const save = screen.getByRole<HTMLButtonElement>('button', { name: '添加商品' });
    fireEvent.click(save);
    fireEvent.click(save);
    await waitFor(() => expect(creates(client)).toHaveLength(1));
    await waitFor(() => expect(save.disabled).toBe(false));
    expect(creates(client)[0]).toMatchObject({
      title: 'Gmail 新号',
      title_en: null,
      price: 9.9,
      origin_price: 19.9,
      content: '**新号**，秒发',
      content_en: 'EN:**新号**，秒发',
      kami: '[]',
      keywords: '[]',
    });
    expect(translateCount(calls)).toBe(1);

    fireEvent.click(save);
    await waitFor(() => expect(creates(client)).toHaveLength(2));
    expect(translateCount(calls)).toBe(1);
    // The second save updates the product the first one created.
    expect(creates(client)[1]).toMatchObject({ id: 77 });
  });

  it('keeps the button disabled until the answer and ignores presses meanwhile', async () => {
    routeFetch(echoTranslate);
    let release: (v: unknown) => void = () => {};
    const client = service({}, () => new Promise((resolve) => (release = resolve)));
    await renderAdmin(<ProductEditor mode="create" />, { client });
    fillCreateForm();
    const save = screen.getByRole<HTMLButtonElement>('button', { name: '添加商品' });
    fireEvent.click(save);
    await waitFor(() => expect(creates(client)).toHaveLength(1));
    expect(save.disabled).toBe(true);
    fireEvent.click(save);
    await act(async () => release({ id: 5 }));
    await waitFor(() => expect(save.disabled).toBe(false));
    expect(creates(client)).toHaveLength(1);
  });

  it('refuses a price of "0" before any request', async () => {
    const { calls } = routeFetch(echoTranslate);
    const client = service();
    await renderAdmin(<ProductEditor mode="create" />, { client });
    fillCreateForm();
    type('售价（元）', '0');
    fireEvent.click(screen.getByRole('button', { name: '添加商品' }));
    expect(toast.error).toHaveBeenCalledWith('售价必须大于 0');
    expect(creates(client)).toHaveLength(0);
    expect(calls).toHaveLength(0);
  });

  it('pauses the save when the English cannot be synced', async () => {
    routeFetch(() => [500, { error: 'translator down' }]);
    // The translator's retry pauses are skipped, not waited out.
    vi.spyOn(translateTiming, 'sleep').mockResolvedValue();
    const client = service();
    await renderAdmin(<ProductEditor mode="create" />, { client });
    fillCreateForm();
    fireEvent.click(screen.getByRole('button', { name: '添加商品' }));
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('英文描述同步失败，已暂停保存，以免中英文不一致'),
    );
    expect(creates(client)).toHaveLength(0);
  });
});

describe('product editor: segments', () => {
  it('clearing a Chinese text clears its English and drops it from both contents', async () => {
    routeFetch(echoTranslate);
    const product = shopProduct({
      content_segments: JSON.stringify([
        { id: 's1', zh: '第一段', en: 'One' },
        { id: 's2', zh: '第二段', en: 'Two' },
      ]),
    });
    const client = service();
    await renderAdmin(<ProductEditor mode="edit" product={product} />, { client });
    const second = screen.getByLabelText('第 2 段');
    fireEvent.change(second, { target: { value: '' } });
    fireEvent.blur(second);
    await waitFor(() => expect(screen.queryByText('EN: Two')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: '保存修改' }));
    await waitFor(() => expect(creates(client)).toHaveLength(1));
    expect(creates(client)[0]).toMatchObject({ id: 41, content: '第一段', content_en: 'One' });
    expect(JSON.parse(creates(client)[0]!.content_segments!)).toEqual([
      { id: 's1', zh: '第一段', en: 'One' },
      { id: 's2', zh: '', en: '' },
    ]);
  });

  it('deleting the only segment leaves one empty segment', async () => {
    await renderAdmin(<ProductEditor mode="edit" product={shopProduct()} />, { client: service() });
    fireEvent.click(screen.getByRole('button', { name: '删除段落' }));
    const only = screen.getByLabelText('第 1 段');
    expect(valueOf(only)).toBe('');
    expect(screen.queryByLabelText('第 2 段')).toBeNull();
  });

  it('asks before deleting a referenced segment and keeps it on cancel', async () => {
    const refs = { 'seg-1': [{ kind: 'subcategory', nameZh: '老号', nameEn: 'Aged' }] };
    await renderAdmin(<ProductEditor mode="edit" product={shopProduct()} />, {
      client: service(refs),
    });
    await screen.findByText('被 1 处引用');
    fireEvent.click(screen.getByRole('button', { name: '删除段落' }));
    const dialog = await screen.findByRole('dialog', { name: '删除被引用的段落？' });
    expect(dialog.textContent).toContain('子分类 老号');
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(valueOf(screen.getByLabelText('第 1 段'))).toBe('第一段');

    fireEvent.click(screen.getByRole('button', { name: '删除段落' }));
    fireEvent.click(await screen.findByRole('button', { name: '仍然删除' }));
    await waitFor(() => expect(valueOf(screen.getByLabelText('第 1 段'))).toBe(''));
  });
});

describe('product editor: keywords and image', () => {
  it('re-writes a one-line keyword array on blur, one string per line', async () => {
    await renderAdmin(<ProductEditor mode="create" />, { client: service() });
    const area = screen.getByLabelText('SEO 关键词（JSON 数组）');
    fireEvent.change(area, { target: { value: '["电报","老号"]' } });
    fireEvent.blur(area);
    expect(valueOf(area)).toBe('[\n  "电报",\n  "老号"\n]');

    fireEvent.change(area, { target: { value: '["电报"' } });
    fireEvent.blur(area);
    expect(valueOf(area)).toBe('["电报"');
    expect(toast.error).toHaveBeenCalledWith('关键词不是有效的 JSON');
  });

  it('asks the service for keywords with the filled-in texts only', async () => {
    const { calls } = routeFetch(() => [200, { keywords: ['电报', '老号'] }]);
    await renderAdmin(<ProductEditor mode="create" />, { client: service() });
    fireEvent.click(screen.getByRole('button', { name: 'AI 生成关键词' }));
    expect(toast.error).toHaveBeenCalledWith('请先填写商品标题');
    expect(calls).toHaveLength(0);

    type('商品标题', '  电报老号 ');
    type('第 1 段', '老号说明');
    fireEvent.click(screen.getByRole('button', { name: 'AI 生成关键词' }));
    const area = screen.getByLabelText('SEO 关键词（JSON 数组）');
    await waitFor(() => expect(valueOf(area)).toBe('[\n  "电报",\n  "老号"\n]'));
    expect(calls[0]).toMatchObject({
      path: '/api/admin/keywords',
      body: { title: '电报老号', content: '老号说明' },
    });
    expect(Object.keys(calls[0]!.body as object).sort()).toEqual(['content', 'title']);
    expect(toast.success).toHaveBeenCalledWith('已生成 2 个关键词');
  });

  it.each([
    ['a refusal', () => [415, { error: 'not an image' }] as [number, unknown]],
    ['a reply without an address', () => [200, {}] as [number, unknown]],
  ])('keeps the form on %s of the upload', async (_name, reply) => {
    const { calls } = routeFetch(reply);
    await renderAdmin(<ProductEditor mode="create" />, { client: service() });
    type('商品标题', '保留的标题');
    type('图片地址', 'https://img.example/old.png');
    const file = new File([new Uint8Array([0x89, 0x50])], 'my pic.png', { type: 'image/png' });
    fireEvent.change(screen.getByLabelText('上传图片', { selector: 'input' }), {
      target: { files: [file] },
    });
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('图片上传失败'));
    expect(calls[0]!.path).toMatch(/\/api\/admin\/images\/upload$/);
    expect(valueOf(screen.getByLabelText('商品标题'))).toBe('保留的标题');
    expect(valueOf(screen.getByLabelText('图片地址'))).toBe('https://img.example/old.png');
  });

  it('puts the uploaded address into the form', async () => {
    const { fetchMock } = routeFetch(() => [200, { url: 'https://img.example/up.png' }]);
    await renderAdmin(<ProductEditor mode="create" />, { client: service() });
    const file = new File(['x'], 'my pic.png', { type: 'image/png' });
    fireEvent.change(screen.getByLabelText('上传图片', { selector: 'input' }), {
      target: { files: [file] },
    });
    await waitFor(() =>
      expect(valueOf(screen.getByLabelText('图片地址'))).toBe('https://img.example/up.png'),
    );
    expect(String(fetchMock.mock.calls[0]![0])).toContain('filename=my%20pic.png');
  });
});
