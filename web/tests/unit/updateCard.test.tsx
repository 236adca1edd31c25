import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter } from 'react-router';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import { UpdateCard } from '../../core/update/UpdateCard';
import {
  INITIAL_UPDATE_STATE,
  installProgressStore,
  resetInstallProgress,
  updateStateStore,
  writeUpdateState,
  type UpdateState,
} from '../../core/update/updateState';
import en from '../../locales/en';
import { MAC_UA, stubDesktopHost } from './chromeHarness';
import { flushPromises, stubFetch } from './helpers';

const T = en.appUpdate;
const ANDROID_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36';
const INSTALLER = 'https://updates.example/Lumora-1.8.0.dmg';

const loaders: TableLoaders = {
  zh: async () => ({ default: en }),
  en: async () => ({ default: en }),
  ja: async () => ({ default: en }),
  ko: async () => ({ default: en }),
};

const OFFER: Partial<UpdateState> = {
  status: 'available',
  current: '1.7.4',
  latest: '1.8',
  downloadUrl: INSTALLER,
  notes: 'Faster start\nNew download page',
  updateAvailable: true,
};

// The host's progress listener is registered once per page, with whichever scripted bridge
// was there first; every bridge here hands its events to the same place.
let emitProgress: ((payload: unknown) => void) | undefined;

interface HostCall {
  args: unknown;
  resolve: () => void;
  reject: (e: Error) => void;
}
// Every call is settled by the end of its test, so that a failing test cannot leave the page's
// one running install behind for the next.
let hostCalls: HostCall[] = [];

/** The desktop host with a scripted `install_update`; each call waits for the test's verdict. */
function desktopHost() {
  const calls: HostCall[] = [];
  hostCalls = calls;
  const invoke = vi.fn(
    (_command: string, args: unknown) =>
      new Promise<unknown>((resolve, reject) =>
        calls.push({ args, resolve: () => resolve(null), reject }),
      ),
  );
  stubDesktopHost(MAC_UA, {
    core: { invoke },
    event: {
      listen: async (_name: string, handler: (event: { payload?: unknown }) => void) => {
        emitProgress = (payload) => handler({ payload });
        return () => {};
      },
    },
    app: { getVersion: async () => '1.7.4' },
  });
  return { invoke, calls };
}

async function renderCard(state: Partial<UpdateState>) {
  writeUpdateState(state);
  const view = render(
    <LocaleProvider loaders={loaders} builtin={{ zh: {}, en: {} }}>
      <MemoryRouter>
        <UpdateCard />
      </MemoryRouter>
    </LocaleProvider>,
  );
  await act(async () => {});
  return view;
}

const statusLine = () => document.querySelector('[data-update-status]')?.textContent;
const iconKind = () => document.querySelector('[data-icon]')?.getAttribute('data-icon');
const message = () => screen.getByRole('status').textContent;

afterEach(async () => {
  for (const call of hostCalls) call.reject(new Error('test over'));
  hostCalls = [];
  await flushPromises();
  writeUpdateState(INITIAL_UPDATE_STATE);
  resetInstallProgress();
});

describe('update card', () => {
  it('draws nothing in a plain browser', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(MAC_UA);
    const { container } = await renderCard(OFFER);
    expect(container.innerHTML).toBe('');
  });

  it.each<[string, Partial<UpdateState>, string, string, string[]]>([
    ['before the first check', {}, 'checking', T.checking, [T.checkNow]],
    ['while checking', { status: 'checking' }, 'checking', T.checking, [T.checking]],
    ['up to date', { status: 'current', current: '1.7.4' }, 'current', T.upToDate, [T.checkNow]],
    ['after a failed check', { status: 'error' }, 'alert', T.error, [T.checkNow]],
    ['without a version', { status: 'unsupported' }, 'alert', T.unsupported, [T.checkNow]],
    [
      'with an update',
      OFFER,
      'available',
      T.available.replace('{version}', '1.8.0'),
      [T.installNow, T.checkNow],
    ],
  ])('%s', async (_name, state, icon, line, buttons) => {
    desktopHost();
    await renderCard(state);
    expect(iconKind()).toBe(icon);
    expect(statusLine()).toBe(line);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(buttons);
    const check = screen.getByRole('button', { name: buttons.at(-1) });
    expect(check.hasAttribute('disabled')).toBe(state.status === 'checking');
    expect(check.className.includes('col-span-2')).toBe(!state.updateAvailable);
  });

  it('shows the offer: both versions and the notes as text', async () => {
    desktopHost();
    await renderCard({ ...OFFER, notes: 'Line one\n<b>not bold</b>' });
    expect(document.querySelector('s')?.textContent).toBe('1.7.4');
    expect(screen.getByText('1.8.0')).toBeTruthy();
    const notes = document.querySelector('[data-release-notes]');
    expect(notes?.textContent).toBe('Line one\n<b>not bold</b>');
    expect(notes?.querySelector('b')).toBeNull();
    expect(screen.getByText('v1.7.4')).toBeTruthy();
    expect(document.querySelector('[data-red-dot]')).not.toBeNull();
  });

  it.each<[string, string]>([
    ['the download page when the service names no installer', '/download'],
    ['the download page for an installer on the service itself', '/downloads/Lumora.dmg'],
  ])('offers %s instead of installing', async (_name, downloadUrl) => {
    const { invoke } = desktopHost();
    await renderCard({ ...OFFER, downloadUrl });
    expect(screen.queryByRole('button', { name: T.installNow })).toBeNull();
    expect(screen.getByRole('link', { name: T.download }).getAttribute('href')).toBe('/download');
    expect(invoke).not.toHaveBeenCalled();
  });

  it('downloads with progress, one install at a time, until the host starts the installer', async () => {
    const { invoke, calls } = desktopHost();
    await renderCard(OFFER);
    fireEvent.click(screen.getByRole('button', { name: T.installNow }));
    const busy = await screen.findByRole('button', { name: T.installing });
    expect(busy.hasAttribute('disabled')).toBe(true);
    // A second press while it runs starts nothing.
    fireEvent.click(busy);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('install_update', { url: INSTALLER });

    act(() => emitProgress?.({ downloaded: 300, total: 1200 }));
    const bar = screen.getByRole('progressbar', { name: T.installing });
    expect(bar.getAttribute('aria-valuenow')).toBe('25');
    act(() => emitProgress?.({ downloaded: 300, total: 0 }));
    expect(bar.hasAttribute('aria-valuenow')).toBe(false);

    await act(async () => calls[0].resolve());
    expect(message()).toBe(T.installStarted);
    expect(screen.queryByRole('progressbar')).toBeNull();
  });

  it('after a failure says so, resets the progress and offers the download page', async () => {
    const { calls } = desktopHost();
    await renderCard(OFFER);
    fireEvent.click(screen.getByRole('button', { name: T.installNow }));
    await waitFor(() => expect(installProgressStore.get().active).toBe(true));
    // The host's own words are not shown; the page's text is.
    await act(async () => calls[0].reject(new Error('下载失败: 404')));
    expect(message()).toBe(T.installFailed);
    expect(screen.getByRole('status').className).toContain('text-red-700');
    expect(installProgressStore.get()).toEqual({ active: false, downloaded: 0, total: 0 });
    expect(screen.queryByRole('button', { name: T.installNow })).toBeNull();
    expect(screen.getByRole('link', { name: T.download }).getAttribute('href')).toBe('/download');
  });

  it('refuses a plain-http installer without asking the host', async () => {
    const { invoke } = desktopHost();
    await renderCard({ ...OFFER, downloadUrl: 'http://updates.example/Lumora.dmg' });
    fireEvent.click(screen.getByRole('button', { name: T.installNow }));
    await screen.findByText(T.installFailed);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('asks for the install permission the Android installer lacks', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ANDROID_UA);
    const downloadAndInstall = vi.fn(async () => {
      throw new Error('NEED_INSTALL_PERMISSION: unknown sources');
    });
    vi.stubGlobal('mobileBridge', {
      isNativePlatform: () => true,
      Plugins: { ApkInstaller: { downloadAndInstall } },
    });
    await renderCard({ ...OFFER, downloadUrl: 'https://updates.example/Lumora.apk' });
    fireEvent.click(screen.getByRole('button', { name: T.installNow }));
    await screen.findByText(T.installPermission);
    expect(downloadAndInstall).toHaveBeenCalledWith({ url: 'https://updates.example/Lumora.apk' });
    // Unlike a failure, the install stays on offer once allowed.
    expect(screen.getByRole('button', { name: T.installNow })).toBeTruthy();
  });

  it('checks again on demand', async () => {
    desktopHost();
    const fetchMock = stubFetch({ version: '1.9.0', downloads: { macos: INSTALLER } });
    await renderCard({ status: 'current', current: '1.7.4' });
    fireEvent.click(screen.getByRole('button', { name: T.checkNow }));
    await screen.findByText(T.available.replace('{version}', '1.9.0'));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(updateStateStore.get().latest).toBe('1.9.0');
  });
});
