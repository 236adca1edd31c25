import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import SettingsScreen from '../../admin/settings/SettingsScreen';
import type { SettingsRow, SettingsSnapshot } from '../../core/rpc/contract/settings';
import { toast } from '../../core/toast';
import { fakeAdminClient, renderAdmin, rpcFailure, signedInAs } from './adminHarness';
import { stubFetch } from './helpers';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

/** A settings store that answers like the service and remembers every write. */
function fakeService(start: SettingsRow[], over: Partial<SettingsSnapshot> = {}) {
  let rows = start.slice();
  const writes: Array<[string, unknown]> = [];
  const client = fakeAdminClient((path, input) => {
    const body = input as Record<string, unknown>;
    if (path === 'settings.getAll') return { rows, cardLayout: null, ...over };
    if (path === 'settings.getProxyConfig') return { source: 'settings' };
    if (path === 'settings.getProviders') return [];
    if (path === 'settings.getModuleConfig') return { groups: [], providers: [], config: {} };
    writes.push([path.replace('settings.', ''), input]);
    if (path === 'settings.set') {
      rows = [...rows.filter((row) => row.key !== body.key), body as unknown as SettingsRow];
    }
    if (path === 'settings.delete') rows = rows.filter((row) => row.key !== body.key);
    if (path === 'settings.toggleAudit') return rpcFailure('DOWN', 'down');
    return { ok: true };
  });
  return { client, writes };
}

async function openEditor(service: ReturnType<typeof fakeService>, locale: 'zh' | 'en' = 'en') {
  await renderAdmin(<SettingsScreen />, { client: service.client, locale });
  const card = await screen.findByRole('region', {
    name: locale === 'en' ? 'Current settings' : '当前设置',
  });
  fireEvent.click(within(card).getByRole('button', { name: locale === 'en' ? 'Expand' : '展开' }));
  return card;
}

const edit = (label: string, text: string) => {
  fireEvent.click(screen.getByRole('button', { name: label }));
  const input = screen.getByRole('textbox', { name: label });
  fireEvent.change(input, { target: { value: text } });
  fireEvent.keyDown(input, { key: 'Enter' });
};

beforeEach(() => {
  signedInAs();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

describe('settings editor', () => {
  it('renames a key by writing the new one, deleting the old one, then saving the layout', async () => {
    const service = fakeService([
      { key: 'a', value: '1' },
      { key: 'admin_email', value: 'x@y' },
    ]);
    await openEditor(service);
    edit('Key: a', 'b');
    screen.getByText('Unsaved changes');
    fireEvent.click(screen.getByRole('button', { name: 'Save all' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Settings saved'));
    expect(service.writes).toEqual([
      ['set', { key: 'b', value: '1' }],
      ['delete', { key: 'a' }],
      [
        'setCardLayout',
        {
          cards: [
            { group: 'general', keys: ['admin_email'] },
            { group: 'other', keys: ['b'] },
          ],
        },
      ],
    ]);
    // The reload rebuilds the cards from what is stored now.
    await screen.findByRole('button', { name: 'Key: b' });
    screen.getByText('No changes');
  });

  it('blocks the save on a duplicate trimmed key', async () => {
    const service = fakeService([{ key: 'k', value: '1' }]);
    await openEditor(service);
    fireEvent.click(screen.getByRole('button', { name: 'Add setting: Other' }));
    edit('Key: Click to edit', ' k ');
    fireEvent.click(screen.getByRole('button', { name: 'Save all' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Duplicate key: k'));
    expect(service.writes).toEqual([]);
  });

  it('never fills a secret into the page and sends it only when typed anew', async () => {
    const service = fakeService([{ key: 'api_key', value: '', secret: true, tail: '1234' }]);
    await openEditor(service);
    const value = screen.getByRole('button', { name: /^Value: api_key/ });
    expect(value.textContent).toBe('•••• 1234');
    fireEvent.click(value);
    const input = screen.getByLabelText('Value: api_key');
    expect(input.getAttribute('type')).toBe('password');
    expect((input as HTMLInputElement).value).toBe('');
    fireEvent.blur(input);
    expect((screen.getByRole('button', { name: 'Save all' }) as HTMLButtonElement).disabled).toBe(
      true,
    );

    fireEvent.click(screen.getByRole('button', { name: /^Value: api_key/ }));
    fireEvent.change(screen.getByLabelText('Value: api_key'), { target: { value: 'sk-new' } });
    fireEvent.keyDown(screen.getByLabelText('Value: api_key'), { key: 'Enter' });
    expect(screen.getByRole('button', { name: /^Value: api_key/ }).textContent).not.toContain(
      'sk-new',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Save all' }));
    await waitFor(() =>
      expect(service.writes[0]).toEqual(['set', { key: 'api_key', value: 'sk-new' }]),
    );
  });

  it('asks before deleting a stored row and sends nothing on cancel', async () => {
    const service = fakeService([{ key: 'pipo_mood', value: 'calm' }]);
    await openEditor(service);
    fireEvent.click(screen.getByRole('button', { name: 'Delete setting: pipo_mood' }));
    const dialog = await screen.findByRole('dialog', { name: 'Delete setting pipo_mood?' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(service.writes).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: 'Delete setting: pipo_mood' }));
    const again = await screen.findByRole('dialog', { name: 'Delete setting pipo_mood?' });
    fireEvent.click(within(again).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Setting deleted'));
    expect(service.writes).toEqual([['delete', { key: 'pipo_mood' }]]);
    await screen.findByText('No settings');
  });

  it('stops at the first failed write and says why', async () => {
    const service = fakeService([{ key: 'a', value: '1' }]);
    const failing = fakeAdminClient((path, input) =>
      path === 'settings.delete'
        ? rpcFailure('NOPE', 'no delete')
        : service.client.query(path, input),
    );
    await renderAdmin(<SettingsScreen />, { client: failing, locale: 'en' });
    const card = await screen.findByRole('region', { name: 'Current settings' });
    fireEvent.click(within(card).getByRole('button', { name: 'Expand' }));
    edit('Key: a', 'b');
    fireEvent.click(screen.getByRole('button', { name: 'Save all' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('no delete'));
    expect(service.writes.map(([path]) => path)).toEqual(['set']);
  });
});

describe('arranging from the keyboard', () => {
  it('moves cards and rows, across a card edge too, and saves the new layout', async () => {
    const service = fakeService([
      { key: 'admin_email', value: 'a' },
      { key: 'resend_key', value: 'r' },
      { key: 'resend_from', value: 'f' },
    ]);
    await openEditor(service);
    const alt = (name: string, key: string) =>
      fireEvent.keyDown(screen.getByRole('button', { name }), { key, altKey: true });
    alt('Drag the setting: resend_key', 'ArrowUp');
    alt('Drag to reorder the card: Email', 'ArrowUp');
    screen.getByText('Unsaved changes');
    // Escape while editing a key leaves it as it was.
    fireEvent.click(screen.getByRole('button', { name: 'Key: admin_email' }));
    const input = screen.getByRole('textbox', { name: 'Key: admin_email' });
    fireEvent.change(input, { target: { value: 'changed' } });
    fireEvent.keyDown(input, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'Save all' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Settings saved'));
    expect(service.writes).toEqual([
      [
        'setCardLayout',
        {
          cards: [
            { group: 'email', keys: ['resend_from'] },
            { group: 'general', keys: ['admin_email', 'resend_key'] },
          ],
        },
      ],
    ]);
  });

  it('starts an empty store with a general card holding one empty row', async () => {
    await openEditor(fakeService([]));
    fireEvent.click(screen.getByRole('button', { name: 'Add setting' }));
    const card = screen.getByRole('region', { name: 'General' });
    expect(within(card).getAllByRole('button', { name: 'Key: Click to edit' })).toHaveLength(1);
  });
});

describe('switches', () => {
  it('sends the negated stored value and reports a failure', async () => {
    const service = fakeService([], { adsHomeEnabled: false });
    await renderAdmin(<SettingsScreen />, { client: service.client, locale: 'zh' });
    fireEvent.click(await screen.findByRole('switch', { name: '首页广告' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('广告已开启'));
    fireEvent.click(screen.getByRole('switch', { name: '开启审核模式' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('设置失败'));
    expect(service.writes).toEqual([
      ['toggleAdsHome', { enabled: true }],
      ['toggleAudit', { enabled: true }],
    ]);
    expect(screen.getByRole('switch', { name: '开启审核模式' }).getAttribute('aria-checked')).toBe(
      'false',
    );
  });
});

describe('proxy card', () => {
  it('sends comma-separated URLs as separate entries and refuses -2 retries locally', async () => {
    const fetchMock = stubFetch({ ok: true });
    const service = fakeService([]);
    await renderAdmin(<SettingsScreen />, { client: service.client, locale: 'en' });
    const card = await screen.findByRole('region', { name: 'Proxy' });
    fireEvent.click(within(card).getByRole('button', { name: 'Expand' }));
    await within(card).findByText('Source: console settings');
    fireEvent.change(within(card).getByLabelText('Proxy pool'), {
      target: { value: 'http://a:1,socks5://u:••••@b:2' },
    });
    const retries = within(card).getByLabelText('Retries on error 1106');
    fireEvent.change(retries, { target: { value: '-2' } });
    fireEvent.click(within(card).getByRole('button', { name: 'Save proxy settings' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to save proxy settings'));
    expect(service.writes).toEqual([]);

    fireEvent.change(retries, { target: { value: '-1' } });
    fireEvent.click(within(card).getByRole('button', { name: 'Save proxy settings' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Proxy settings saved'));
    expect(service.writes[0]).toEqual([
      'setProxyConfig',
      expect.objectContaining({
        pool: ['http://a:1', 'socks5://u:••••@b:2'],
        cf1106MaxRetries: -1,
      }),
    ]);
    await waitFor(() => expect(fetchMock).toHaveBeenCalled());
    expect(String(fetchMock.mock.calls[0]![0])).toMatch(/\/api\/admin\/proxy\/invalidate$/);
  });
});

describe('languages', () => {
  it.each([
    ['zh', ['审核模式', '在线客服', '广告位', '代理配置', 'AI 助手', '当前设置'], '钱包与链'],
    [
      'en',
      ['Review mode', 'Customer service', 'Ads', 'Proxy', 'AI assistant', 'Current settings'],
      'Wallet & Chain',
    ],
  ] as const)('%s: cards in order and group labels', async (locale, titles, wallet) => {
    const service = fakeService([{ key: 'tron_addr', value: 'T1' }]);
    await openEditor(service, locale);
    const regions = screen.getAllByRole('region').map((node) => node.getAttribute('aria-label'));
    expect(regions.filter((name) => titles.includes(name as never))).toEqual(titles);
    screen.getByRole('region', { name: wallet });
  });
});
