import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ProviderList } from '../../admin/ai/ProviderList';
import SettingsScreen from '../../admin/settings/SettingsScreen';
import type { AiProvider } from '../../core/rpc/contract/settings';
import { toast } from '../../core/toast';
import { fakeAdminClient, renderAdmin, rpcFailure, signedInAs } from './adminHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const provider = (id: number, name: string, priority: number, more: Partial<AiProvider> = {}) =>
  ({
    id,
    name,
    baseURL: `https://${name.toLowerCase()}.example/v1`,
    models: [`${name.toLowerCase()}-chat`],
    format: 'openai',
    currency: '¥',
    priority,
    enabled: true,
    maxFailures: 3,
    cooldownSeconds: 60,
    apiKeyLength: 12,
    ...more,
  }) satisfies AiProvider;

/** A provider store that keeps every mutation it hears; `fail` makes mutations fail. */
function fakeProviders(start: AiProvider[], fail = false) {
  let list = start.slice();
  const calls: Array<[string, unknown]> = [];
  const client = fakeAdminClient((path, input) => {
    if (path === 'settings.getProviders') return list;
    calls.push([path.replace('settings.', ''), input]);
    if (fail) return rpcFailure('DOWN', 'down');
    const body = input as { id?: number };
    if (path === 'settings.deleteProvider') list = list.filter((p) => p.id !== body.id);
    if (path === 'settings.addProvider') list = [...list, provider(99, 'Added', 0)];
    return { ok: true };
  });
  return { client, calls, reads: () => client.query.mock.calls.length };
}

const rowNames = () =>
  within(screen.getByRole('list'))
    .getAllByRole('listitem')
    .map((row) => row.getAttribute('aria-label'));

async function openList(service: ReturnType<typeof fakeProviders>, locale: 'zh' | 'en' = 'en') {
  await renderAdmin(<ProviderList />, { client: service.client, locale });
  await screen.findByRole('list');
}

beforeEach(() => {
  signedInAs();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

describe('provider list', () => {
  it('lists the chain by priority then id and shows only the key length', async () => {
    const service = fakeProviders([
      provider(3, 'Gamma', 2),
      provider(2, 'Beta', 1, { models: [], apiKeyLength: 0, enabled: false }),
      provider(1, 'Alpha', 1),
    ]);
    await openList(service);
    expect(rowNames()).toEqual(['Alpha', 'Beta', 'Gamma']);
    const beta = screen.getByRole('listitem', { name: 'Beta' });
    expect(within(beta).getByTitle('Priority 2').textContent).toBe('2');
    within(beta).getByText(/^— ·/);
    within(beta).getByText('No key');
    within(beta).getByText('Off');
    within(screen.getByRole('listitem', { name: 'Alpha' })).getByText('Key •••• (12 chars)');
  });

  it('says so when there is no provider', async () => {
    const service = fakeProviders([]);
    await renderAdmin(<ProviderList />, { client: service.client, locale: 'en' });
    await screen.findByText('No data');
  });

  it('adds a preset provider at priority 0 with its key', async () => {
    const service = fakeProviders([provider(1, 'Alpha', 1)]);
    await openList(service);
    fireEvent.click(screen.getByRole('button', { name: 'Add provider' }));
    const dialog = await screen.findByRole('dialog', { name: 'Add AI provider' });
    fireEvent.change(within(dialog).getByLabelText('Provider'), { target: { value: 'deepseek' } });
    fireEvent.change(within(dialog).getByLabelText('API Key'), { target: { value: ' sk-new ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('AI provider saved'));
    expect(service.calls).toEqual([
      [
        'addProvider',
        {
          name: 'Deepseek',
          baseURL: 'https://api.deepseek.com/v1',
          models: ['deepseek-v4-flash', 'deepseek-v4-pro'],
          format: 'openai',
          currency: '¥',
          priority: 0,
          enabled: true,
          maxFailures: 3,
          cooldownSeconds: 60,
          apiKey: 'sk-new',
        },
      ],
    ]);
    expect(screen.queryByRole('dialog')).toBeNull();
    await screen.findByRole('listitem', { name: 'Added' });
  });

  it('refuses to add without a key and sends nothing', async () => {
    const service = fakeProviders([]);
    await renderAdmin(<ProviderList />, { client: service.client, locale: 'en' });
    fireEvent.click(await screen.findByRole('button', { name: 'Add provider' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('Name'), { target: { value: 'Mine' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(toast.error).toHaveBeenCalledWith('API Key required');
    expect(service.calls).toEqual([]);
    screen.getByRole('dialog');
  });

  it.each([
    ['', undefined],
    ['  sk-rotated ', 'sk-rotated'],
  ])('edit with key field %j sends apiKey %j', async (typed, sent) => {
    const service = fakeProviders([provider(5, 'Alpha', 7, { currency: '$', apiKeyLength: 6 })]);
    await openList(service);
    fireEvent.click(screen.getByRole('button', { name: 'Edit Alpha' }));
    const dialog = await screen.findByRole('dialog', { name: 'Edit AI provider' });
    const key = within(dialog).getByLabelText('API Key') as HTMLInputElement;
    expect([key.value, key.type, key.placeholder]).toEqual([
      '',
      'password',
      '****** (leave blank to keep)',
    ]);
    fireEvent.change(key, { target: { value: typed } });
    fireEvent.change(within(dialog).getByLabelText('Cooldown (s)'), { target: { value: '600' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(service.calls).toHaveLength(1));
    const [path, input] = service.calls[0]!;
    expect(path).toBe('updateProvider');
    expect(input).toMatchObject({ id: 5, name: 'Alpha', priority: 7, currency: '$' });
    expect(input).toMatchObject({ cooldownSeconds: 600 });
    expect((input as { apiKey?: string }).apiKey).toBe(sent);
    expect('apiKey' in (input as object)).toBe(sent !== undefined);
  });

  it('switches a provider out of the chain with its id alone', async () => {
    const service = fakeProviders([provider(4, 'Alpha', 1)]);
    await openList(service);
    fireEvent.click(screen.getByRole('switch', { name: 'Alpha: Remove from call chain' }));
    await waitFor(() =>
      expect(service.calls).toEqual([['updateProvider', { id: 4, enabled: false }]]),
    );
  });

  it('moves a row with Alt+Arrow and sends every priority from 1', async () => {
    const service = fakeProviders([
      provider(10, 'Alpha', 1),
      provider(20, 'Beta', 2),
      provider(30, 'Gamma', 3),
    ]);
    await openList(service);
    const grip = (name: string) =>
      within(screen.getByRole('listitem', { name })).getByRole('button', { name: /Alt/ });
    fireEvent.keyDown(grip('Alpha'), { key: 'ArrowUp', altKey: true });
    expect(service.calls).toEqual([]);
    fireEvent.keyDown(grip('Alpha'), { key: 'ArrowDown', altKey: true });
    await waitFor(() =>
      expect(service.calls).toEqual([
        [
          'reorderProviders',
          {
            items: [
              { id: 20, priority: 1 },
              { id: 10, priority: 2 },
              { id: 30, priority: 3 },
            ],
          },
        ],
      ]),
    );
    expect(rowNames()).toEqual(['Beta', 'Alpha', 'Gamma']);
  });

  it('restores the order and says so when a reorder fails', async () => {
    const service = fakeProviders([provider(10, 'Alpha', 1), provider(20, 'Beta', 2)], true);
    await openList(service);
    const grip = within(screen.getByRole('listitem', { name: 'Beta' })).getByRole('button', {
      name: /Alt/,
    });
    fireEvent.keyDown(grip, { key: 'ArrowUp', altKey: true });
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to update settings'));
    expect(rowNames()).toEqual(['Alpha', 'Beta']);
  });

  it('asks before deleting, naming the provider, and sends nothing on cancel', async () => {
    const service = fakeProviders([provider(1, 'Alpha', 1), provider(2, 'Beta', 2)]);
    await openList(service, 'zh');
    fireEvent.click(screen.getByRole('button', { name: 'Del Beta' }));
    let dialog = await screen.findByRole('dialog', { name: '删除供应商「Beta」？' });
    fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(service.calls).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: 'Del Beta' }));
    dialog = await screen.findByRole('dialog', { name: '删除供应商「Beta」？' });
    fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('AI 供应商已保存'));
    expect(service.calls).toEqual([['deleteProvider', { id: 2 }]]);
    await waitFor(() => expect(rowNames()).toEqual(['Alpha']));
  });

  it('toasts a failed save and keeps the dialog', async () => {
    const service = fakeProviders([provider(1, 'Alpha', 1)], true);
    await openList(service);
    fireEvent.click(screen.getByRole('button', { name: 'Edit Alpha' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to update settings'));
    expect(toast.success).not.toHaveBeenCalled();
    screen.getByRole('dialog');
  });
});

describe('settings panel', () => {
  it.each([
    ['zh', 'AI 助手', 'AI 模型分配', '添加供应商'],
    ['en', 'AI assistant', 'AI model assignment', 'Add provider'],
  ] as const)(
    '%s: the AI cards hold the provider list and the assignment',
    async (locale, agent, assign, add) => {
      const client = fakeAdminClient((path) => {
        if (path === 'settings.getAll') return { rows: [] };
        if (path === 'settings.getProviders') return [provider(1, 'Alpha', 1)];
        if (path === 'settings.getModuleConfig') return { groups: [], providers: [], config: {} };
        return {};
      });
      await renderAdmin(<SettingsScreen />, { client, locale });
      const card = await screen.findByRole('region', { name: agent });
      within(card).getByRole('button', { name: add, hidden: true });
      await within(card).findByText('Alpha');
      await within(screen.getByRole('region', { name: assign })).findByText('保存分配');
    },
  );
});
