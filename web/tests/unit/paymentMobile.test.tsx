import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/toast';
import {
  openWeChatApp,
  saveQrToAlbum,
  type MobileShellPlugins,
} from '../../shop/payment/mobileShell';
import { WeChatQrPanel } from '../../shop/payment/WeChatQrPanel';
import { LOCAL_QR, renderPage, stubCanvas } from './paymentHarness';

const IPHONE_UA = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15';
const ANDROID = (version: number) => `Mozilla/5.0 (Linux; Android ${version}; Pixel) LumoraApp`;
const SERVICE_QR = 'https://shop.example/api/orders/wx-qr/AB12.svg';
const PAY_LINK = 'weixin://wxpay/bizpayurl?pr=AB12';

/** A scripted shell plug-in set; each facility records what it was asked to do. */
function shell({
  saver = 'ok',
  media = false,
  albumsPath,
  launcher,
}: {
  saver?: 'ok' | 'fails' | 'none';
  media?: boolean;
  albumsPath?: string;
  launcher?: 'opens' | 'silent' | 'throws';
}) {
  const plugins: MobileShellPlugins = {
    Haptics: { vibrate: vi.fn() },
  };
  if (saver !== 'none') {
    plugins.PhotoSaver = {
      saveImage: vi.fn(async () => {
        if (saver === 'fails') throw new Error(`photo saver refused: ${'x'.repeat(100)}`);
      }),
    };
  }
  if (media) {
    plugins.Media = {
      createAlbum: vi.fn(async () => {}),
      getAlbums: vi.fn(async () => ({ albums: [{ name: '万特利', identifier: 'album-7' }] })),
      savePhoto: vi.fn(async () => {}),
      ...(albumsPath ? { getAlbumsPath: vi.fn(async () => ({ path: albumsPath })) } : {}),
    };
  }
  if (launcher) {
    plugins.AppLauncher = {
      openUrl: vi.fn(async () => {
        if (launcher === 'throws') throw new Error('no app');
        return { completed: launcher === 'opens' };
      }),
    };
  }
  return plugins;
}

describe('saving the QR into the album', () => {
  it.each<[string, Parameters<typeof shell>[0], string, string]>([
    ['the photo saver', { saver: 'ok', media: true }, IPHONE_UA, 'saver'],
    [
      'media on Android 9 after the saver fails',
      { saver: 'fails', media: true, albumsPath: '/sd/Pictures' },
      ANDROID(9),
      'media /sd/Pictures/万特利',
    ],
    [
      'media by album name without a saver',
      { saver: 'none', media: true },
      IPHONE_UA,
      'media album-7',
    ],
    [
      'media without a version in the user agent',
      { saver: 'none', media: true },
      'LumoraApp',
      'media album-7',
    ],
  ])('%s', async (_name, setup, ua, expected) => {
    const plugins = shell(setup);
    await saveQrToAlbum(plugins, LOCAL_QR, 'ORD1', ua);
    if (expected === 'saver') {
      expect(plugins.PhotoSaver?.saveImage).toHaveBeenCalledWith({
        dataUrl: LOCAL_QR,
        fileName: 'lumora-pay-ORD1',
        album: '万特利',
      });
      expect(plugins.Media?.savePhoto).not.toHaveBeenCalled();
    } else {
      expect(plugins.Media?.createAlbum).toHaveBeenCalledWith({ name: '万特利' });
      expect(plugins.Media?.savePhoto).toHaveBeenCalledWith({
        path: LOCAL_QR,
        albumIdentifier: expected.slice('media '.length),
        fileName: 'lumora-pay-ORD1',
      });
    }
  });

  it.each<[string, Parameters<typeof shell>[0], string, RegExp]>([
    [
      'the saver fails on a modern Android',
      { saver: 'fails', media: true },
      ANDROID(12),
      /photo saver refused/,
    ],
    [
      'the saver fails and there is no media',
      { saver: 'fails' },
      ANDROID(9),
      /photo saver refused/,
    ],
    ['nothing to save with', { saver: 'none' }, IPHONE_UA, /no photo saver/],
  ])('fails when %s', async (_name, setup, ua, reason) => {
    const plugins = shell(setup);
    await expect(saveQrToAlbum(plugins, LOCAL_QR, undefined, ua)).rejects.toThrow(reason);
    expect(plugins.Media?.savePhoto ?? vi.fn()).not.toHaveBeenCalled();
  });

  it('names the file after the order, or "order" without one', async () => {
    const plugins = shell({});
    await saveQrToAlbum(plugins, LOCAL_QR, undefined, IPHONE_UA);
    expect(plugins.PhotoSaver?.saveImage).toHaveBeenCalledWith(
      expect.objectContaining({ fileName: 'lumora-pay-order' }),
    );
  });
});

describe('opening WeChat', () => {
  it.each<[string, 'opens' | 'silent' | 'throws' | undefined, boolean, string | null]>([
    ['the launcher opens it', 'opens', true, null],
    ['the launcher reports no completion', 'silent', false, null],
    ['the launcher fails', 'throws', false, null],
    ['no launcher: the page goes there itself', undefined, true, 'weixin://'],
  ])('%s', async (_name, launcher, opened, navigated) => {
    const plugins = shell({ launcher });
    const goTo = vi.fn();
    await expect(openWeChatApp(plugins, goTo)).resolves.toBe(opened);
    if (navigated) expect(goTo).toHaveBeenCalledWith(navigated);
    else expect(goTo).not.toHaveBeenCalled();
    if (launcher) expect(plugins.AppLauncher?.openUrl).toHaveBeenCalledWith({ url: 'weixin://' });
  });
});

/** The QR panel inside the mobile shell, its local image drawn (or not) and shown. */
async function openPanel(plugins: MobileShellPlugins, { canvas = true, orderId = 'ORD1' } = {}) {
  vi.stubGlobal('mobileBridge', { isNativePlatform: () => true, Plugins: plugins });
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(IPHONE_UA);
  if (canvas) stubCanvas();
  const page = await renderPage(
    <WeChatQrPanel qrCodeUrl={SERVICE_QR} payUrl={PAY_LINK} orderId={orderId} />,
  );
  const image = await screen.findByRole('img');
  return { page, image };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('the mobile shell extras', () => {
  it('saves through the button, then marks it done', async () => {
    const success = vi.spyOn(toast, 'success');
    const plugins = shell({});
    await openPanel(plugins);
    expect(screen.getByText('You can also long-press the QR code to save')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Save QR code to Photos' }));
    await screen.findByRole('button', { name: '✓ Saved to Photos' });
    expect(plugins.PhotoSaver?.saveImage).toHaveBeenCalledTimes(1);
    expect(success).toHaveBeenCalledWith('Saved to Photos');
  });

  it('a failed save says so with the first 80 characters of the reason', async () => {
    const error = vi.spyOn(toast, 'error');
    await openPanel(shell({ saver: 'fails' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save QR code to Photos' }));
    await act(async () => {});
    const reason = `photo saver refused: ${'x'.repeat(100)}`.slice(0, 80);
    expect(error).toHaveBeenCalledWith(`Save failed — please screenshot the QR code (${reason})`);
  });

  it('a second save while one is running is ignored', async () => {
    const plugins = shell({});
    let finish = () => {};
    vi.mocked(plugins.PhotoSaver!.saveImage).mockImplementation(
      () => new Promise<void>((resolve) => (finish = resolve)),
    );
    const { image } = await openPanel(plugins);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    fireEvent.click(screen.getByRole('button', { name: 'Save QR code to Photos' }));
    fireEvent.pointerDown(image, { clientX: 5, clientY: 5 });
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(plugins.PhotoSaver?.saveImage).toHaveBeenCalledTimes(1);
    await act(async () => finish());
  });

  it('without a way to save, only the manual hint and the WeChat button show', async () => {
    await openPanel(shell({ saver: 'none' }));
    expect(screen.getByText('Take a screenshot of the QR code')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Save QR code to Photos' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Open WeChat' })).toBeTruthy();
  });

  it.each<[string, Array<[string, number, number]>, boolean]>([
    [
      'a still hold of 600 ms saves',
      [
        ['down', 0, 0],
        ['wait', 600, 0],
      ],
      true,
    ],
    [
      'a small wobble still saves',
      [
        ['down', 0, 0],
        ['move', 6, 8],
        ['wait', 600, 0],
      ],
      true,
    ],
    [
      'letting go at 599 ms does not',
      [
        ['down', 0, 0],
        ['wait', 599, 0],
        ['up', 0, 0],
        ['wait', 100, 0],
      ],
      false,
    ],
    [
      'moving 11 px does not',
      [
        ['down', 0, 0],
        ['move', 11, 0],
        ['wait', 600, 0],
      ],
      false,
    ],
  ])('long press: %s', async (_name, steps, saves) => {
    const plugins = shell({});
    const { image } = await openPanel(plugins);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    for (const [step, a, b] of steps) {
      if (step === 'down') fireEvent.pointerDown(image, { clientX: 100 + a, clientY: 100 + b });
      if (step === 'move') fireEvent.pointerMove(image, { clientX: 100 + a, clientY: 100 + b });
      if (step === 'up') fireEvent.pointerUp(image);
      if (step === 'wait') await act(() => vi.advanceTimersByTimeAsync(a));
    }
    expect(plugins.PhotoSaver?.saveImage).toHaveBeenCalledTimes(saves ? 1 : 0);
    expect(plugins.Haptics?.vibrate).toHaveBeenCalledTimes(saves ? 1 : 0);
    if (saves) expect(plugins.Haptics?.vibrate).toHaveBeenCalledWith({ duration: 28 });
  });

  it.each<[string, Parameters<typeof shell>[0], boolean, string]>([
    ['no save facility', { saver: 'none' }, true, '(未检测到保存插件)'],
    ['no local image', { saver: 'ok' }, false, '(付款码未本地生成)'],
  ])('long press with %s explains why it cannot save', async (_name, setup, canvas, suffix) => {
    const error = vi.spyOn(toast, 'error');
    const { image } = await openPanel(shell(setup), { canvas });
    expect(image.getAttribute('src')).toBe(canvas ? LOCAL_QR : SERVICE_QR);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    fireEvent.pointerDown(image, { clientX: 1, clientY: 1 });
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(error).toHaveBeenCalledWith(`Save failed — please screenshot the QR code${suffix}`);
  });

  it('suppresses the context menu on the code', async () => {
    const { image } = await openPanel(shell({}));
    expect(fireEvent.contextMenu(image)).toBe(false);
  });

  it('opens WeChat at most once in 2 s, and says so when it cannot', async () => {
    const error = vi.spyOn(toast, 'error');
    const plugins = shell({ launcher: 'silent' });
    await openPanel(plugins);
    const now = vi.spyOn(Date, 'now').mockReturnValue(10_000);
    const press = async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Open WeChat' }));
      await act(async () => {});
    };
    await press();
    now.mockReturnValue(11_999);
    await press();
    expect(plugins.AppLauncher?.openUrl).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith('Could not open WeChat');
    now.mockReturnValue(12_000);
    await press();
    expect(plugins.AppLauncher?.openUrl).toHaveBeenCalledTimes(2);
  });
});

describe('outside the mobile shell', () => {
  it('shows the code alone: no save or WeChat controls and no long press', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(
      'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 LumoraApp/1.0 (desktop; macos)',
    );
    vi.stubGlobal('hostBridge', {});
    stubCanvas();
    await renderPage(<WeChatQrPanel qrCodeUrl={SERVICE_QR} payUrl={PAY_LINK} orderId="ORD1" />);
    const image = await screen.findByRole('img');
    expect(image.getAttribute('src')).toBe(LOCAL_QR);
    expect(screen.queryAllByRole('button')).toHaveLength(0);
    expect(screen.queryByText('Take a screenshot of the QR code')).toBeNull();
  });
});
