import { act, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { MemoryRouter } from 'react-router';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import {
  readReleaseRecord,
  recommendedSystem,
  resolveDownload,
} from '../../shop/download/downloadRules';
import { DownloadScreen } from '../../shop/download/DownloadScreen';
import en from '../../locales/en';
import { IPHONE_UA, MAC_UA, WINDOWS_UA } from './chromeHarness';
import { flushPromises, stubFetch } from './helpers';

// The page talks to the service on its own origin here, whatever the build machine's settings.
vi.mock('../../core/config', () => ({
  config: { rpcUrl: '/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

const T = en.download;
const ANDROID_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36';
const IPAD_AS_MAC = MAC_UA;

describe('download rules', () => {
  it.each<[string, string, string | null]>([
    ['Android', ANDROID_UA, 'android'],
    ['iPhone', IPHONE_UA, 'ios'],
    ['iPad', 'Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X)', 'ios'],
    ['an iPad calling itself a Mac', IPAD_AS_MAC, 'macos'],
    ['Windows', WINDOWS_UA, 'windows'],
    ['Linux', 'Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/128.0', null],
  ])('recommends to %s', (_name, ua, system) => {
    expect(recommendedSystem(ua)).toBe(system);
  });

  it.each<[string | undefined, string, string, string]>([
    [undefined, '/rpc', 'http://127.0.0.1:8787/#/download', ''],
    ['', 'https://shop.example/rpc', 'lumora://app/', ''],
    ['HTTPS://CDN.example/Setup.exe', '/rpc', 'lumora://app/', 'HTTPS://CDN.example/Setup.exe'],
    [
      '/downloads/Lumora.apk',
      'https://shop.example/rpc',
      'lumora://app/',
      'https://shop.example/downloads/Lumora.apk',
    ],
    [
      'downloads/Lumora.apk',
      '/rpc',
      'http://127.0.0.1:8787/#/download',
      'http://127.0.0.1:8787/downloads/Lumora.apk',
    ],
  ])('resolves %j (service %s, page %s) to %j', (address, rpcUrl, base, expected) => {
    expect(resolveDownload(address, rpcUrl, base)).toBe(expected);
  });

  it.each<[string, unknown, { version: string; downloads: Record<string, string> }]>([
    ['nothing', null, { version: '', downloads: {} }],
    ['a list', ['1.8.0'], { version: '', downloads: {} }],
    [
      'a record with odd members',
      { version: 1.8, downloads: { macos: '/m.dmg', ios: null } },
      { version: '', downloads: { macos: '/m.dmg' } },
    ],
  ])('reads %s as a release record', (_name, answer, expected) => {
    expect(readReleaseRecord(answer)).toEqual(expected);
  });
});

const loaders: TableLoaders = {
  zh: async () => ({ default: en }),
  en: async () => ({ default: en }),
  ja: async () => ({ default: en }),
  ko: async () => ({ default: en }),
};

async function renderScreen(makeQr: (text: string) => Promise<string>) {
  const view = render(
    <LocaleProvider loaders={loaders} builtin={{ zh: {}, en: {} }}>
      <MemoryRouter>
        <DownloadScreen makeQr={makeQr} />
      </MemoryRouter>
    </LocaleProvider>,
  );
  await act(flushPromises);
  await act(flushPromises);
  return view;
}

const card = (os: string) => document.querySelector<HTMLElement>(`[data-os="${os}"]`)!;

describe('download page', () => {
  it('lists every system with its installer, the phone builds with a QR code', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ANDROID_UA);
    stubFetch({
      version: '1.8.0',
      downloads: {
        windows: 'HTTPS://cdn.example/Setup.exe',
        android: '/downloads/Lumora-1.8.0.apk',
      },
    });
    const makeQr = vi.fn(async (text: string) => `data:image/png;base64,${btoa(text)}`);
    await renderScreen(makeQr);

    expect(
      [...document.querySelectorAll('[data-os]')].map((c) => c.getAttribute('data-os')),
    ).toEqual(['windows', 'macos', 'android', 'ios']);
    expect(screen.getByText(T.version.replace('{version}', '1.8.0'))).toBeTruthy();
    const windows = within(card('windows')).getByRole('link', { name: T.action });
    expect(windows.getAttribute('href')).toBe('HTTPS://cdn.example/Setup.exe');
    expect(windows.hasAttribute('download')).toBe(true);

    const apk = `${window.location.origin}/downloads/Lumora-1.8.0.apk`;
    expect(within(card('android')).getByRole('link').getAttribute('href')).toBe(apk);
    expect(makeQr).toHaveBeenCalledExactlyOnceWith(apk);
    const qr = within(card('android')).getByRole('img', { name: T.scanToInstall });
    expect(qr.getAttribute('src')).toBe(`data:image/png;base64,${btoa(apk)}`);

    for (const os of ['macos', 'ios']) {
      expect(within(card(os)).queryByRole('link')).toBeNull();
      expect(within(card(os)).getByText(T.comingSoon)).toBeTruthy();
    }
    expect(within(card('ios')).getByText(T.iosNote)).toBeTruthy();
    expect(within(card('ios')).queryByRole('img')).toBeNull();
    // The visitor's own system is marked, and first in line on a narrow screen.
    expect(card('android').hasAttribute('data-recommended')).toBe(true);
    expect(card('android').className).toContain('order-first');
    expect(within(card('android')).getByText(T.recommended)).toBeTruthy();
    expect(document.querySelectorAll('[data-recommended]')).toHaveLength(1);
    expect(screen.getByRole('link', { name: T.openWeb }).getAttribute('href')).toBe('/');
  });

  it.each<[string, unknown, number]>([
    ['a refused request', { version: '1.8.0', downloads: { ios: '/x.ipa' } }, 500],
    ['an unreachable service', new TypeError('Failed to fetch'), 200],
    ['an answer that is not JSON', '<html>', 200],
  ])('after %s shows every card as coming soon', async (_name, answer, status) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(MAC_UA);
    stubFetch(answer, status);
    const makeQr = vi.fn(async () => 'data:image/png;base64,');
    await renderScreen(makeQr);
    expect(screen.getAllByText(T.comingSoon)).toHaveLength(4);
    expect(document.querySelector('[data-release-version]')?.textContent).toBe('');
    expect(makeQr).not.toHaveBeenCalled();
    expect(card('macos').hasAttribute('data-recommended')).toBe(true);
  });

  it('leaves out a QR code the generator could not draw', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(WINDOWS_UA);
    stubFetch({ downloads: { ios: 'https://apps.example/lumora', android: 'https://x/a.apk' } });
    await renderScreen(async (text) => {
      if (text.includes('apps.example')) throw new Error('too long');
      return 'data:image/png;base64,AAAA';
    });
    expect(within(card('ios')).queryByRole('img')).toBeNull();
    expect(within(card('ios')).getByRole('link', { name: T.action })).toBeTruthy();
    expect(within(card('android')).getByRole('img')).toBeTruthy();
  });
});
