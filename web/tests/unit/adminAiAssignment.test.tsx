import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ModelAssignment } from '../../admin/ai/ModelAssignment';
import type { ModuleConfig } from '../../core/rpc/contract/settings';
import { toast } from '../../core/toast';
import { fakeAdminClient, renderAdmin, rpcFailure, signedInAs } from './adminHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const stored: ModuleConfig = {
  groups: [
    { id: 'agent', labelZh: '智能体', labelEn: 'Agent', sources: ['agent', 'skill_draft'] },
    { id: 'pet', labelZh: '桌宠', labelEn: 'Desk pet', sources: ['pipo_pet', 'pipo_think'] },
  ],
  providers: [
    { name: 'Deepseek', thinkable: false },
    { name: 'Claude', thinkable: true },
  ],
  config: { pet: { provider: 'Claude', thinking: 'off' } },
};

const WARNING = /该供应商的思考开关无 API 字段/;

function fakeAssignment(failWith?: Error) {
  const saves: unknown[] = [];
  const client = fakeAdminClient((path, input) => {
    if (path === 'settings.getModuleConfig') return stored;
    saves.push(input);
    return failWith ?? { ok: true };
  });
  return { client, saves };
}

beforeEach(() => {
  signedInAs();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

describe('model assignment', () => {
  it.each([
    ['zh', '智能体'],
    ['en', 'Agent'],
  ] as const)(
    '%s: rows in the console language with sources; the rest stays Chinese',
    async (locale, label) => {
      const { client } = fakeAssignment();
      await renderAdmin(<ModelAssignment />, { client, locale });
      await screen.findByText(label);
      screen.getByText('agent · skill_draft');
      screen.getByRole('button', { name: '保存分配' });
      const modes = within(screen.getByRole('group', { name: label }));
      expect(modes.getByRole('button', { name: '跟随默认' }).getAttribute('aria-pressed')).toBe(
        'true',
      );
    },
  );

  it('saves the chosen provider and mode per group, warning but saving a forced switch', async () => {
    const { client, saves } = fakeAssignment();
    await renderAdmin(<ModelAssignment />, { client });
    const select = (await screen.findByLabelText('智能体: 供应商')) as HTMLSelectElement;
    expect(select.value).toBe('');
    expect((screen.getByLabelText('桌宠: 供应商') as HTMLSelectElement).value).toBe('Claude');

    const agentModes = within(screen.getByRole('group', { name: '智能体' }));
    fireEvent.click(agentModes.getByRole('button', { name: '强制开' }));
    expect(screen.queryByText(WARNING)).toBeNull();
    fireEvent.change(select, { target: { value: 'Deepseek' } });
    screen.getByText(WARNING);

    fireEvent.click(screen.getByRole('button', { name: '保存分配' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('AI 模型分配已保存'));
    expect(saves).toEqual([
      {
        config: {
          agent: { provider: 'Deepseek', thinking: 'on' },
          pet: { provider: 'Claude', thinking: 'off' },
        },
      },
    ]);
  });

  it.each([
    [rpcFailure('BAD_REQUEST', '未知的功能组：x'), '未知的功能组：x'],
    [rpcFailure('DOWN', ''), '保存失败'],
  ])('shows the service error or a plain failure (%#)', async (failure, shown) => {
    const { client } = fakeAssignment(failure);
    await renderAdmin(<ModelAssignment />, { client });
    fireEvent.click(await screen.findByRole('button', { name: '保存分配' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(shown));
  });
});
