import { describe, expect, it, vi } from 'vitest';

const sonner = vi.hoisted(() =>
  Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), dismiss: vi.fn() }),
);
vi.mock('sonner', () => ({ toast: sonner }));

const { toast } = await import('../../core/toast');

describe('toast helper', () => {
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
  ])('%s', (_name, show, target, options) => {
    show();
    expect(target).toHaveBeenCalledTimes(1);
    expect(target.mock.calls[0][1]).toEqual(options);
  });
});
