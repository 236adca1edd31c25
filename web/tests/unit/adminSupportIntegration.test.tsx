import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import SupportIntegrationScreen from '../../admin/settings/SupportIntegrationScreen';
import type { SupportIntegrationConfig } from '../../core/rpc/contract/settings';
import { toast } from '../../core/toast';
import { fakeAdminClient, renderAdmin, rpcFailure, signedInAs } from './adminHarness';
import { stubFetch } from './helpers';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const stored: SupportIntegrationConfig = {
  telegram: {
    configured: true,
    botToken: 'AbCd',
    supportChatId: '-100111',
    systemChatId: null,
    orderChatId: '-100333',
    webhookSecret: '',
  },
  lark: {
    configured: false,
    appId: 'cli_1',
    appSecret: 'Zz99',
    supportChatId: '',
    systemChatId: '',
    orderChatId: '',
    verificationToken: '',
    encryptKey: '',
    adminOpenIds: 'ou_a\nou_b',
  },
};

function service(failSave = false) {
  const saves: unknown[] = [];
  const client = fakeAdminClient((path, input) => {
    if (path === 'settings.getSupportIntegrationConfig') return stored;
    saves.push(input);
    return failSave ? rpcFailure('DOWN') : { ok: true };
  });
  return { client, saves };
}

beforeEach(() => {
  signedInAs();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

const field = (block: string, label: string) =>
  within(screen.getByRole('region', { name: block })).getByLabelText(label) as HTMLInputElement;

describe('integrations', () => {
  it('keeps secrets out of the inputs, sends blanks to keep them and empties typed ones', async () => {
    const { client, saves } = service();
    await renderAdmin(<SupportIntegrationScreen />, { client, locale: 'en' });
    await waitFor(() => expect(field('Telegram', 'Support chat id').value).toBe('-100111'));
    const token = field('Telegram', 'Bot token');
    expect(token.value).toBe('');
    expect(token.type).toBe('password');
    expect(token.placeholder).toBe('Set (AbCd) — leave blank to keep');
    expect(field('Telegram', 'Webhook secret').placeholder).toBe('Not set');
    expect(field('Lark', 'App secret').placeholder).toBe('Set (Zz99) — leave blank to keep');

    fireEvent.change(field('Lark', 'Encrypt key'), { target: { value: 'new-key' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Integrations saved'));
    expect(saves).toEqual([
      {
        telegram: {
          botToken: '',
          supportChatId: '-100111',
          systemChatId: '',
          orderChatId: '-100333',
          webhookSecret: '',
        },
        lark: {
          appId: 'cli_1',
          appSecret: '',
          supportChatId: '',
          systemChatId: '',
          orderChatId: '',
          verificationToken: '',
          encryptKey: 'new-key',
          adminOpenIds: 'ou_a\nou_b',
        },
      },
    ]);
    expect(field('Lark', 'Encrypt key').value).toBe('');
    expect(field('Lark', 'App id').value).toBe('cli_1');
  });

  it('keeps a typed secret when the save fails', async () => {
    const { client } = service(true);
    await renderAdmin(<SupportIntegrationScreen />, { client, locale: 'zh' });
    await waitFor(() => expect(field('Telegram', '客服群 Chat ID').value).toBe('-100111'));
    fireEvent.change(field('Telegram', 'Bot Token'), { target: { value: '123:abc' } });
    fireEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('集成配置保存失败'));
    expect(field('Telegram', 'Bot Token').value).toBe('123:abc');
  });

  it('shows one result line per channel, Lark first, with target and reason', async () => {
    const fetchMock = stubFetch({
      telegram: {
        configured: true,
        ok: false,
        target: 'system',
        detail: 'chat not found',
        code: 400,
      },
      lark: { configured: false, ok: false },
    });
    const { client } = service();
    await renderAdmin(<SupportIntegrationScreen />, { client, locale: 'en' });
    fireEvent.click(screen.getByRole('button', { name: 'Send a test message' }));
    const lines = await screen.findAllByRole('listitem');
    expect(lines.map((line) => line.textContent)).toEqual([
      'Lark: Not configured, skipped',
      'Telegram: Failed · Delivered to the alert group · Reason: chat not found (code=400)',
    ]);
    expect(String(fetchMock.mock.calls[0]![0])).toMatch(/\/api\/admin\/support-im-test$/);
    expect(fetchMock.mock.calls[0]![1]?.method).toBe('POST');
  });

  it('toasts a failed test request', async () => {
    stubFetch({}, 500);
    const { client } = service();
    await renderAdmin(<SupportIntegrationScreen />, { client, locale: 'en' });
    fireEvent.click(screen.getByRole('button', { name: 'Send a test message' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Test request failed'));
  });
});
