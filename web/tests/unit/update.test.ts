import { afterEach, describe, expect, it, vi } from 'vitest';
import { canAutoInstall, startInstall } from '../../core/update/install';
import {
  installProgressStore,
  resetInstallProgress,
  updateStateStore,
  writeUpdateState,
} from '../../core/update/updateState';
import { formatVersion, isNewerVersion } from '../../core/update/version';

const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15';

afterEach(() => resetInstallProgress());

describe('versions', () => {
  it.each<[string, string, boolean]>([
    ['1.7.10', '1.7.9', true],
    ['1.10.0', '1.9.9', true],
    ['1.8', '1.8.0', false],
    ['1.8.0', '1.8', false],
    ['1.7.5-beta', '1.7.4', true],
    ['1.7.5-beta', '1.7.5', false],
    ['1.7.4', '1.7.4.0', false],
    ['v2.0.0', '0.0.1', false],
    ['', '1.0.0', false],
    ['1.0.0', '', false],
  ])('isNewerVersion(%s, %s) → %s', (a, b, newer) => {
    expect(isNewerVersion(a, b)).toBe(newer);
  });

  it.each<[string | null, string]>([
    ['1.8', '1.8.0'],
    ['2.0.1.5', '2.0.1'],
    ['1.7.4', '1.7.4'],
    ['', '\u2014'],
    [null, '\u2014'],
    ['beta', 'beta'],
  ])('formatVersion(%j) → %s', (version, shown) => {
    expect(formatVersion(version)).toBe(shown);
  });
});

describe('update stores', () => {
  it('merges partial writes and tells subscribers every time', () => {
    const heard = vi.fn();
    const stop = updateStateStore.subscribe(heard);
    writeUpdateState({ status: 'checking' });
    writeUpdateState({ status: 'available', latest: '1.8.0', updateAvailable: true });
    stop();
    expect(heard).toHaveBeenCalledTimes(2);
    expect(updateStateStore.get()).toMatchObject({
      status: 'available',
      latest: '1.8.0',
      notes: '',
    });
  });
});

describe('startInstall', () => {
  function desktopHost(invoke: (cmd: string, args: unknown) => Promise<unknown>) {
    let progress: ((event: { payload?: unknown }) => void) | undefined;
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(MAC);
    vi.stubGlobal('hostBridge', {
      core: { invoke: vi.fn(invoke) },
      event: {
        listen: vi.fn(async (_name: string, handler: typeof progress) => {
          progress = handler;
          return () => {};
        }),
      },
    });
    return { emit: (payload: unknown) => progress?.({ payload }) };
  }

  it.each(['http://shop.example/lumora.dmg', 'ftp://x', '/download', 'javascript:alert(1)'])(
    'refuses %s before asking the host',
    async (url) => {
      desktopHost(async () => null);
      await expect(startInstall(url)).rejects.toThrow('非法下载地址');
      expect(
        (window as unknown as { hostBridge: { core: { invoke: unknown } } }).hostBridge.core.invoke,
      ).not.toHaveBeenCalled();
    },
  );

  it('follows progress events and passes on the host’s refusal', async () => {
    let fail: (e: Error) => void = () => {};
    const host = desktopHost(() => new Promise((_resolve, reject) => (fail = reject)));
    expect(canAutoInstall()).toBe(true);
    const first = startInstall('HTTPS://shop.example/Lumora-1.8.0.dmg');
    // A second start while one runs shares it rather than downloading twice.
    const second = startInstall('https://shop.example/other.dmg');
    await vi.waitFor(() => expect(installProgressStore.get().active).toBe(true));
    host.emit({ downloaded: 512, total: 'lots' });
    expect(installProgressStore.get()).toEqual({ active: true, downloaded: 512, total: 0 });
    fail(new Error('下载失败: 404'));
    await expect(first).rejects.toThrow('下载失败: 404');
    await expect(second).rejects.toThrow('下载失败: 404');
  });

  it('is not available in a plain browser', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(MAC);
    expect(canAutoInstall()).toBe(false);
    await expect(startInstall('https://shop.example/x.dmg')).rejects.toThrow(
      '当前环境不支持自动安装',
    );
  });
});
