import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PromptCard } from '../../admin/ai/PromptCard';
import PromptsScreen from '../../admin/ai/PromptsScreen';
import type { Prompt } from '../../core/rpc/contract/prompts';
import { toast } from '../../core/toast';
import { fakeAdminClient, renderAdmin, rpcFailure, signedInAs } from './adminHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const prompt = (feature: string, group: string, more: Partial<Prompt> = {}): Prompt => ({
  feature,
  group,
  labelZh: `标签-${feature}`,
  labelEn: `Label-${feature}`,
  content: `中文-${feature}`,
  contentEn: `english-${feature}`,
  isDefault: true,
  isDefaultEn: true,
  ...more,
});

/** The prompts store; every mutation is recorded, and `failSet` makes setPrompt fail. */
function fakePrompts(list: Prompt[], failSet?: Error) {
  const calls: Array<[string, unknown]> = [];
  const client = fakeAdminClient((path, input) => {
    if (path === 'prompts.listPrompts') return list;
    calls.push([path.replace('prompts.', ''), input]);
    if (path === 'prompts.setPrompt' && failSet) return failSet;
    return { ok: true };
  });
  return { client, calls };
}

interface Reply {
  status?: number;
  body: unknown;
}

/** Answers the console's plain paths by their path; remembers each request's method and body. */
function routeFetch(routes: Record<string, Reply | ((body: unknown) => Reply)>) {
  const requests: Array<{ path: string; method: string; body: unknown }> = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const path = new URL(String(input), 'http://page.test').pathname;
    const body = typeof init?.body === 'string' ? JSON.parse(init.body) : undefined;
    requests.push({ path, method: init?.method ?? 'GET', body });
    const route = routes[`${init?.method ?? 'GET'} ${path}`];
    const reply = typeof route === 'function' ? route(body) : (route ?? { status: 404, body: {} });
    const status = reply.status ?? 200;
    return { ok: status < 300, status, json: async () => reply.body } as Response;
  });
  vi.stubGlobal('fetch', fetchMock);
  return requests;
}

beforeEach(() => {
  signedInAs();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const editor = (label: string) =>
  screen.getByRole('textbox', { name: label }) as HTMLTextAreaElement;

describe('prompt card', () => {
  it.each([
    ['zh', '标签-support', '中文-support', 'zh'],
    ['en', 'Label-support', 'english-support', 'en'],
    ['ja', 'Label-support', 'english-support', 'en'],
  ] as const)(
    '%s console edits the %s text and saves it in that language',
    async (locale, label, text, sent) => {
      const service = fakePrompts([]);
      await renderAdmin(<PromptCard prompt={prompt('support', 'support')} />, {
        client: service.client,
        locale,
      });
      expect(editor(label).value).toBe(text);
      fireEvent.change(editor(label), { target: { value: 'new text' } });
      fireEvent.click(screen.getByRole('button', { name: sent === 'zh' ? '保存' : 'Save' }));
      await waitFor(() =>
        expect(service.calls).toEqual([
          ['setPrompt', { feature: 'support', content: 'new text', locale: sent }],
        ]),
      );
    },
  );

  it('refuses a blank prompt', async () => {
    const service = fakePrompts([]);
    await renderAdmin(<PromptCard prompt={prompt('support', 'support')} />, {
      client: service.client,
      locale: 'en',
    });
    fireEvent.change(editor('Label-support'), { target: { value: '  \n ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    fireEvent.click(screen.getByRole('button', { name: 'Translate and sync to Chinese' }));
    expect(toast.error).toHaveBeenCalledTimes(2);
    expect(toast.error).toHaveBeenCalledWith('The prompt is empty');
    expect(service.calls).toEqual([]);
  });

  it("shows the service's reason when a save fails", async () => {
    const service = fakePrompts([], rpcFailure('BAD_REQUEST', '提示词不能为空'));
    await renderAdmin(<PromptCard prompt={prompt('support', 'support')} />, {
      client: service.client,
    });
    fireEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('提示词不能为空'));
    expect(toast.success).not.toHaveBeenCalled();
  });

  it('offers reset only for an edited text and asks before resetting', async () => {
    const service = fakePrompts([]);
    await renderAdmin(
      <>
        <PromptCard prompt={prompt('support', 'support', { isDefault: false })} />
        <PromptCard prompt={prompt('keywords', 'catalogue', { isDefaultEn: false })} />
      </>,
      { client: service.client, locale: 'en' },
    );
    // The support card's English text is the built-in one: a badge and no reset.
    const support = screen.getByRole('region', { name: 'Label-support' });
    within(support).getByText('Default');
    expect(within(support).queryByRole('button', { name: 'Reset to default' })).toBeNull();
    expect(screen.getAllByText('Default')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Reset to default' }));
    let dialog = await screen.findByRole('dialog', {
      name: 'Reset the English prompt of "Label-keywords" to its default?',
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(service.calls).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Reset to default' }));
    dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Reset to default' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Prompt reset to default'));
    expect(service.calls).toEqual([['resetPrompt', { feature: 'keywords', locale: 'en' }]]);
  });

  it('saves, translates to the other language and saves the translation', async () => {
    const service = fakePrompts([]);
    const requests = routeFetch({
      'POST /api/admin/translate-prompt': { body: { translated: 'Be brief.' } },
    });
    await renderAdmin(<PromptCard prompt={prompt('support', 'support')} />, {
      client: service.client,
    });
    fireEvent.change(editor('标签-support'), { target: { value: '简短回答。' } });
    fireEvent.click(screen.getByRole('button', { name: '翻译并同步到 英文' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已翻译并同步'));
    expect(requests).toEqual([
      {
        path: '/api/admin/translate-prompt',
        method: 'POST',
        body: { text: '简短回答。', target: 'en' },
      },
    ]);
    expect(service.calls).toEqual([
      ['setPrompt', { feature: 'support', content: '简短回答。', locale: 'zh' }],
      ['setPrompt', { feature: 'support', content: 'Be brief.', locale: 'en' }],
    ]);
  });

  it.each([
    [{ status: 503, body: { error: '没有可用的 AI 服务' } }, '没有可用的 AI 服务'],
    [{ status: 200, body: {} }, '翻译失败'],
    [{ status: 502, body: 'not json' }, '翻译失败'],
  ])(
    'a failed translation (%j) keeps the text, writes nothing more and says why',
    async (reply, shown) => {
      const service = fakePrompts([]);
      routeFetch({ 'POST /api/admin/translate-prompt': reply });
      await renderAdmin(<PromptCard prompt={prompt('support', 'support')} />, {
        client: service.client,
      });
      fireEvent.change(editor('标签-support'), { target: { value: '原文' } });
      fireEvent.click(screen.getByRole('button', { name: '翻译并同步到 英文' }));
      await waitFor(() => expect(toast.error).toHaveBeenCalledWith(shown));
      expect(toast.success).not.toHaveBeenCalled();
      expect(service.calls).toEqual([
        ['setPrompt', { feature: 'support', content: '原文', locale: 'zh' }],
      ]);
      expect(editor('标签-support').value).toBe('原文');
    },
  );
});

describe('prompts panel', () => {
  const record = {
    enabled: true,
    region: 'cn',
    detectModel: 'qwen-vl-max',
    editModel: 'qwen-image-edit',
    dryRun: false,
    hasKey: true,
    keyMask: '********',
  };

  it('lists every prompt but the pet personas', async () => {
    routeFetch({ 'GET /api/admin/imgtrans': { body: record } });
    const service = fakePrompts([
      prompt('support', 'support'),
      prompt('pipo_pet', 'pet'),
      prompt('keywords', 'catalogue'),
    ]);
    await renderAdmin(<PromptsScreen />, { client: service.client, locale: 'en' });
    screen.getByRole('heading', { name: 'AI prompts' });
    await screen.findByRole('region', { name: 'Label-support' });
    screen.getByRole('region', { name: 'Label-keywords' });
    expect(screen.queryByRole('region', { name: 'Label-pipo_pet' })).toBeNull();
    await screen.findByRole('region', { name: 'Image translation' });
  });

  it.each([
    ['', undefined],
    ['  sk-img ', 'sk-img'],
  ])(
    'image translation save with key %j sends apiKey %j and empties the field',
    async (typed, sent) => {
      const requests = routeFetch({
        'GET /api/admin/imgtrans': { body: { ...record, hasKey: false, keyMask: '' } },
        'POST /api/admin/imgtrans': (body) => ({
          body: {
            ...record,
            ...(body as object),
            hasKey: true,
            keyMask: '****',
            apiKey: undefined,
          },
        }),
      });
      await renderAdmin(<PromptsScreen />, { client: fakePrompts([]).client, locale: 'en' });
      const card = await screen.findByRole('region', { name: 'Image translation' });
      const key = within(card).getByLabelText('DashScope API key') as HTMLInputElement;
      expect([key.value, key.type, key.placeholder]).toEqual([
        '',
        'password',
        'Not set; paste the API key',
      ]);
      expect((within(card).getByLabelText('Region') as HTMLSelectElement).value).toBe('cn');
      fireEvent.change(key, { target: { value: typed } });
      fireEvent.click(
        within(card).getByRole('switch', { name: 'Detect and translate only (dry run)' }),
      );
      fireEvent.click(within(card).getByRole('button', { name: 'Save image translation' }));
      await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Image translation saved'));
      const post = requests.find((r) => r.method === 'POST')!;
      expect(post.body).toEqual({
        enabled: true,
        region: 'cn',
        detectModel: 'qwen-vl-max',
        editModel: 'qwen-image-edit',
        dryRun: true,
        ...(sent ? { apiKey: sent } : {}),
      });
      expect(key.value).toBe('');
      expect(key.placeholder).toBe('Set: ****');
    },
  );

  it("shows the service's reason when the image settings are refused", async () => {
    routeFetch({
      'GET /api/admin/imgtrans': { body: record },
      'POST /api/admin/imgtrans': { status: 400, body: { error: '需要 detectModel' } },
    });
    await renderAdmin(<PromptsScreen />, { client: fakePrompts([]).client, locale: 'en' });
    const card = await screen.findByRole('region', { name: 'Image translation' });
    fireEvent.change(within(card).getByLabelText('DashScope API key'), {
      target: { value: 'kept' },
    });
    fireEvent.click(within(card).getByRole('button', { name: 'Save image translation' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('需要 detectModel'));
    expect((within(card).getByLabelText('DashScope API key') as HTMLInputElement).value).toBe(
      'kept',
    );
  });

  it('hides the image card when its settings cannot be read', async () => {
    const requests = routeFetch({ 'GET /api/admin/imgtrans': { status: 500, body: {} } });
    const service = fakePrompts([prompt('support', 'support')]);
    await renderAdmin(<PromptsScreen />, { client: service.client, locale: 'zh' });
    await screen.findByRole('region', { name: '标签-support' });
    await waitFor(() => expect(requests).toHaveLength(1));
    expect(screen.queryByRole('region', { name: '图片翻译' })).toBeNull();
  });
});
