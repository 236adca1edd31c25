import { afterEach, describe, expect, it, vi } from 'vitest';
import { checkForUpdate, getHostVersion } from '../../core/update/check';
import {
  INITIAL_UPDATE_STATE,
  updateStateStore,
  writeUpdateState,
  type UpdateState,
} from '../../core/update/updateState';
import { MAC_UA, WINDOWS_UA, stubDesktopHost } from './chromeHarness';
import { stubFetch } from './helpers';

// The page talks to the service on its own origin here, whatever the build machine's settings.
vi.mock('../../core/config', () => ({
  config: { rpcUrl: '/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

const ANDROID_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36';

afterEach(() => writeUpdateState(INITIAL_UPDATE_STATE));

function desktopRunning(version: unknown, ua = MAC_UA) {
  const getVersion = vi.fn(async () => version);
  stubDesktopHost(ua, { app: { getVersion }, core: { invoke: vi.fn() } });
  return getVersion;
}

const state = () => updateStateStore.get();

describe('checkForUpdate', () => {
  it('outside a native app settles at once as unsupported, asking nobody', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(MAC_UA);
    const fetchMock = stubFetch({ version: '9.9.9' });
    writeUpdateState({ updateAvailable: true });
    await checkForUpdate();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(state()).toMatchObject({ status: 'unsupported', updateAvailable: false });
  });

  it.each<[string, string, string, unknown, Partial<UpdateState>]>([
    [
      'a newer fallback version when the system has none of its own',
      MAC_UA,
      '1.7.4',
      { version: '1.8.0', versions: { windows: '1.7.0' }, downloads: {}, notes: 'Faster\nSafer' },
      {
        status: 'available',
        current: '1.7.4',
        latest: '1.8.0',
        downloadUrl: '/download',
        notes: 'Faster\nSafer',
        updateAvailable: true,
      },
    ],
    [
      'the system’s own version before the fallback',
      WINDOWS_UA,
      '1.7.4',
      {
        version: '1.9.0',
        versions: { windows: '1.7.4' },
        downloads: { windows: 'https://cdn.example/Setup.exe' },
      },
      {
        status: 'current',
        latest: '1.7.4',
        downloadUrl: 'https://cdn.example/Setup.exe',
        notes: '',
        updateAvailable: false,
      },
    ],
    [
      'a path on the service joined to the service base',
      MAC_UA,
      '1.7.4',
      { version: '1.10.0', downloads: { macos: '/downloads/Lumora-1.10.0.dmg' } },
      {
        status: 'available',
        latest: '1.10.0',
        downloadUrl: '/downloads/Lumora-1.10.0.dmg',
        updateAvailable: true,
      },
    ],
    [
      'an older release on the service',
      MAC_UA,
      '1.7.4.0',
      { version: '1.7.4' },
      { status: 'current', latest: '1.7.4', updateAvailable: false },
    ],
    [
      'no version offered at all',
      MAC_UA,
      '1.7.4',
      { versions: { macos: '' } },
      { status: 'current', latest: null, updateAvailable: false },
    ],
    [
      'a host that cannot tell its version, keeping the offer for the download page',
      MAC_UA,
      '',
      { version: '1.8.0', downloads: { macos: 'https://cdn.example/L.dmg' } },
      {
        status: 'unsupported',
        current: null,
        latest: '1.8.0',
        downloadUrl: 'https://cdn.example/L.dmg',
        updateAvailable: false,
      },
    ],
  ])('reads %s', async (_name, ua, running, answer, expected) => {
    desktopRunning(running, ua);
    const fetchMock = stubFetch(answer);
    const before = Date.now();
    await checkForUpdate();
    expect(state()).toMatchObject(expected);
    expect(state().lastCheckedAt).toBeGreaterThanOrEqual(before);
    expect(fetchMock).toHaveBeenCalledWith('/api/app/version', { cache: 'no-store' });
  });

  it('shares one request among callers that arrive while it runs', async () => {
    desktopRunning('1.7.4');
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const fetchMock = stubFetch({ version: '1.8.0' }, 200, held);
    const first = checkForUpdate();
    const second = checkForUpdate();
    expect(second).toBe(first);
    expect(state().status).toBe('checking');
    release();
    await Promise.all([first, second]);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(state().status).toBe('available');
    // Once it has ended the next call asks again.
    await checkForUpdate();
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it.each<[string, unknown, number]>([
    ['a refused request', { version: '2.0.0' }, 503],
    ['an unreachable service', new TypeError('Failed to fetch'), 200],
    ['an answer that is not JSON', '<html>', 200],
    ['an answer that is not a record', 'null', 200],
  ])('after %s says error and keeps what it knew', async (_name, answer, status) => {
    desktopRunning('1.7.4');
    const known = {
      current: '1.7.4',
      latest: '1.8.0',
      downloadUrl: 'https://cdn.example/L.dmg',
      notes: 'n',
      updateAvailable: true,
      lastCheckedAt: 1,
    };
    writeUpdateState({ status: 'available', ...known });
    stubFetch(answer, status);
    await expect(checkForUpdate()).resolves.toBeUndefined();
    expect(state()).toMatchObject({ ...known, status: 'error', lastCheckedAt: expect.any(Number) });
    expect(state().lastCheckedAt).toBeGreaterThan(1);
  });
});

describe('getHostVersion', () => {
  it.each<[string, unknown, string | null]>([
    ['text', '1.7.4', '1.7.4'],
    ['a number', 2, '2'],
    ['an empty answer', '', null],
    ['nothing', null, null],
  ])('desktop host answering %s', async (_name, answer, expected) => {
    desktopRunning(answer);
    await expect(getHostVersion('desktopShell')).resolves.toBe(expected);
  });

  it('is null when the host refuses', async () => {
    stubDesktopHost(MAC_UA, { app: { getVersion: () => Promise.reject(new Error('denied')) } });
    await expect(getHostVersion('desktopShell')).resolves.toBeNull();
  });

  it('asks the mobile shell’s app plug-in', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ANDROID_UA);
    vi.stubGlobal('mobileBridge', {
      isNativePlatform: () => true,
      Plugins: { App: { getInfo: async () => ({ version: '1.7.2' }) } },
    });
    await expect(getHostVersion('mobileShell')).resolves.toBe('1.7.2');
    await expect(getHostVersion('desktopShell')).resolves.toBeNull();
  });
});
