import { describe, expect, it, vi } from 'vitest';

const sonner = vi.hoisted(() =>
  Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), dismiss: vi.fn() }),
);
vi.mock('sonner', () => ({ toast: sonner }));

const { toast, toastHostReady } = await import('../../core/toast');

describe('toast helper', () => {
  it('holds a toast until the host has its container, and asks the host to hurry', async () => {
    vi.resetModules();
    const fresh = await import('../../core/toast');
    const wake = vi.fn();
    fresh.onToastWanted(wake);
    fresh.toast.error('早到的');
    expect(wake).toHaveBeenCalledTimes(1);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(sonner.error).not.toHaveBeenCalled();
    fresh.toastHostReady();
    await vi.waitFor(() => expect(sonner.error).toHaveBeenCalledWith('早到的', undefined));
    sonner.error.mockClear();
  });

  it.each([
    [
      'success defaults to 2000 ms',
      () => toast.success('已保存'),
      sonner.success,
      { duration: 2000 },
    ],
    [
      'success keeps an explicit duration',
      () => toast.success('已保存', { duration: 5000 }),
      sonner.success,
      { duration: 5000 },
    ],
    ['errors keep the container default', () => toast.error('失败'), sonner.error, undefined],
    ['plain messages keep the container default', () => toast.message('提示'), sonner, undefined],
  ])('%s', async (_name, show, target, options) => {
    toastHostReady();
    show();
    await vi.waitFor(() => expect(target).toHaveBeenCalledTimes(1));
    expect(target.mock.calls[0][1]).toEqual(options);
  });
});
