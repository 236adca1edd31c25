import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import QRCode from 'qrcode';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/toast';
import { makeBrandedQr } from '../../shop/payment/brandedQr';
import {
  PaymentDialog,
  type CryptoPaymentInfo,
  type PaymentDialogProps,
} from '../../shop/payment/PaymentDialog';
import {
  LOCAL_QR,
  recordingContext,
  renderPage,
  stubCanvas,
  stubClipboard,
  TEXTS,
} from './paymentHarness';

const SERVICE_QR = 'https://shop.example/api/orders/wx-qr/AB12.svg';

const base: PaymentDialogProps = {
  open: true,
  onClose: () => {},
  price: 29.7,
  qrCodeUrl: '',
  payment: '微信',
};

const cryptoInfo = (change: Partial<CryptoPaymentInfo> = {}): CryptoPaymentInfo => ({
  amount: 15.5,
  address: 'TXyzAddress1',
  currency: 'usdttrc20',
  network: 'TRC20',
  memo: null,
  remainingSeconds: 1200,
  ...change,
});

const openDialog = (props: Partial<PaymentDialogProps> = {}) =>
  renderPage(<PaymentDialog {...base} {...props} />);

/**
 * Opens the crypto view under fake timers. The page is first drawn closed with real timers (the
 * providers wait on those), so the countdown's ticker is made under the fake ones.
 */
async function openCryptoOnFakeTimers(props: Partial<PaymentDialogProps>) {
  const page = await openDialog({ ...props, payment: 'crypto', open: false });
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
  const show = (change: Partial<PaymentDialogProps>) =>
    page.rerender(<PaymentDialog {...base} {...props} payment="crypto" {...change} />);
  show({ open: true });
  return show;
}

const view = () => screen.getByRole('dialog').querySelector('[data-pay-view]');

afterEach(() => {
  vi.useRealTimers();
});

describe('which view the dialog shows', () => {
  it.each<[string, string, Partial<PaymentDialogProps>]>([
    ['WeChat Pay', 'wechat', { payment: '微信' }],
    ['crypto', 'crypto', { payment: 'crypto' }],
    ['a USDT method', 'crypto', { payment: 'USDT-TRC20' }],
    [
      'the WeChat word with crypto details',
      'crypto',
      { payment: '微信', cryptoInfo: cryptoInfo() },
    ],
  ])('%s → %s view', async (_name, expected, props) => {
    await openDialog(props);
    expect(view()?.getAttribute('data-pay-view')).toBe(expected);
  });

  it('closes through its close control', async () => {
    const onClose = vi.fn();
    await openDialog({ onClose });
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('WeChat view', () => {
  it('shows the price and a loading skeleton until the service QR address is known', async () => {
    stubCanvas();
    await openDialog({ payUrl: 'weixin://wxpay/bizpayurl?pr=AB12' });
    const dialog = screen.getByRole('dialog', { name: TEXTS.buy.scanPay });
    expect(within(dialog).getByText('¥29.7')).toBeTruthy();
    expect(screen.getByTestId('qr-loading')).toBeTruthy();
    expect(screen.queryByRole('img')).toBeNull();
    expect(screen.getByText(TEXTS.buy.payComplete)).toBeTruthy();
  });

  it.each<[string, string | null, boolean, string]>([
    ['a payment link is drawn locally', 'weixin://wxpay/bizpayurl?pr=AB12', true, LOCAL_QR],
    ['no payment link: the service image', null, true, SERVICE_QR],
    ['drawing fails: the service image', 'weixin://wxpay/bizpayurl?pr=AB12', false, SERVICE_QR],
    ['an unsafe link is never encoded', 'javascript:alert(1)', true, SERVICE_QR],
  ])('%s', async (_name, payUrl, canvas, expected) => {
    if (canvas) stubCanvas();
    const create = vi.spyOn(QRCode, 'create');
    await openDialog({ qrCodeUrl: SERVICE_QR, payUrl });
    const image = await screen.findByRole('img', { name: 'WeChat Pay QR code' });
    expect(image.getAttribute('src')).toBe(expected);
    expect(image.getAttribute('draggable')).toBe('false');
    if (payUrl?.startsWith('javascript')) expect(create).not.toHaveBeenCalled();
  });

  it('shows no image for a service address that is not a web address', async () => {
    await openDialog({ qrCodeUrl: 'javascript:alert(1)' });
    expect(screen.queryByRole('img')).toBeNull();
  });

  it('uses the caller’s hint in place of the default one', async () => {
    await openDialog({ qrCodeUrl: SERVICE_QR, wechatHint: 'Waiting for payment…' });
    expect(screen.getByText('Waiting for payment…')).toBeTruthy();
    expect(screen.queryByText(TEXTS.buy.payComplete)).toBeNull();
  });
});

describe('the branded QR', () => {
  const LINK = 'weixin://wxpay/bizpayurl?pr=AB12';

  it('draws every dark module inside a two-module quiet zone, then the mark', async () => {
    const { ctx, calls } = recordingContext();
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as never);
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue(LOCAL_QR);
    await expect(makeBrandedQr(LINK)).resolves.toBe(LOCAL_QR);

    // The link needs a 33-module symbol at high correction; with two quiet modules on each side
    // a module is 440 / 37 ≈ 11.9 px, so the quiet zone is 24 px wide.
    const modules = QRCode.create(LINK, { errorCorrectionLevel: 'H' }).modules;
    expect(modules.size).toBe(33);
    const dark = modules.data.reduce((sum, bit) => sum + (bit ? 1 : 0), 0);
    const rects = calls.filter(([name]) => name === 'fillRect').map(([, args]) => args as number[]);
    expect(rects[0]).toEqual([0, 0, 440, 440]);
    expect(rects).toHaveLength(dark + 1);
    const corners = rects.slice(1).flatMap(([x, y, w, h]) => [x, y, x + w, y + h]);
    expect(Math.min(...corners)).toBe(24);
    expect(Math.max(...corners)).toBe(416);
    const colours = calls.filter(([name]) => name.startsWith('set ')).map(([, [v]]) => v);
    expect(colours).toEqual(expect.arrayContaining(['#ffffff', '#17221d', '#ecd7b5']));
  });

  it('keeps the plain code when drawing the mark fails', async () => {
    const { ctx } = recordingContext();
    Object.assign(ctx, {
      fillText: () => {
        throw new Error('no fonts');
      },
    });
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as never);
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue(LOCAL_QR);
    await expect(makeBrandedQr(LINK)).resolves.toBe(LOCAL_QR);
  });
});

describe('crypto view', () => {
  it('shows the currency, amount, payment QR, copy boxes and comparison line', async () => {
    const writeText = stubClipboard();
    const success = vi.spyOn(toast, 'success');
    await openDialog({
      payment: 'crypto',
      priceText: '$15.50',
      cryptoInfo: cryptoInfo({ currency: 'eth', network: 'ERC20', memo: 'TAG-9' }),
    });
    expect(screen.getByRole('dialog', { name: 'ETH · ERC20' })).toBeTruthy();
    expect(screen.getByText('15.5 ETH')).toBeTruthy();
    expect(screen.getByText('$15.50 ≈ 15.5 ETH')).toBeTruthy();
    const qr = await screen.findByTestId('crypto-qr');
    const svg = decodeURIComponent(qr.getAttribute('src')!.split(',')[1]);
    // 15.5 ETH in wei: 15.5 × 10^18.
    const expected = await QRCode.toString('ethereum:TXyzAddress1?value=15500000000000000000', {
      type: 'svg',
      margin: 1,
      width: 256,
    });
    expect(svg).toBe(expected);

    fireEvent.click(screen.getByRole('button', { name: 'Copy receiving address' }));
    await act(async () => {});
    expect(writeText).toHaveBeenLastCalledWith('TXyzAddress1');
    expect(success).toHaveBeenLastCalledWith('地址已复制');
    expect(screen.getByText('MEMO / TAG(必填,否则丢币)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Copy memo / tag' }));
    await act(async () => {});
    expect(writeText).toHaveBeenLastCalledWith('TAG-9');
    expect(success).toHaveBeenLastCalledWith('已复制');
    expect(screen.getByText(TEXTS.buy.usdtConfirm)).toBeTruthy();
  });

  it('before the details arrive: placeholders, no memo box, and yuan in the comparison', async () => {
    await openDialog({ payment: 'crypto', cryptoHint: 'Waiting for payment…' });
    expect(screen.getByRole('dialog', { name: 'CRYPTO' })).toBeTruthy();
    expect(screen.getByText('...')).toBeTruthy();
    expect(screen.getByText('生成付款码中...')).toBeTruthy();
    expect(screen.getByText('¥29.7')).toBeTruthy();
    expect(screen.queryByText('收款地址')).toBeNull();
    expect(screen.queryByTestId('countdown')).toBeNull();
    expect(screen.getByText('Waiting for payment…')).toBeTruthy();
  });

  it('counts down each second, red from five minutes, resting at 00:00', async () => {
    const onClose = vi.fn();
    await openCryptoOnFakeTimers({ onClose, cryptoInfo: cryptoInfo({ remainingSeconds: 302 }) });
    const countdown = () => screen.getByTestId('countdown');
    expect(countdown().textContent).toBe('⏱ 剩余 05:02');
    expect(countdown().getAttribute('data-urgent')).toBe('false');
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(countdown().textContent).toBe('⏱ 剩余 05:00');
    expect(countdown().getAttribute('data-urgent')).toBe('true');
    await act(() => vi.advanceTimersByTimeAsync(400_000));
    expect(countdown().textContent).toBe('⏱ 剩余 00:00');
    // Reaching zero closes nothing: only the service ends an order.
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('restarts for new details and starts over after closing and reopening', async () => {
    const first = cryptoInfo({ remainingSeconds: 600 });
    const show = await openCryptoOnFakeTimers({ cryptoInfo: first });
    const shown = () => screen.queryByTestId('countdown')?.textContent;
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(shown()).toBe('⏱ 剩余 09:55');

    show({ cryptoInfo: cryptoInfo({ remainingSeconds: 90 }) });
    expect(shown()).toBe('⏱ 剩余 01:30');

    show({ open: false, cryptoInfo: first });
    show({ open: true, cryptoInfo: first });
    expect(shown()).toBe('⏱ 剩余 10:00');
  });
});

/** A checkout button that opens the dialog, disabled while it shows as the order form's is. */
function Checkout({ disableWhileOpen }: { disableWhileOpen: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" disabled={disableWhileOpen && open} onClick={() => setOpen(true)}>
        Pay now
      </button>
      <PaymentDialog {...base} open={open} onClose={() => setOpen(false)} />
    </>
  );
}

describe('focus after closing', () => {
  it.each<[string, boolean, () => void]>([
    [
      'Escape',
      false,
      () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' }),
    ],
    [
      'Escape, opener disabled while open',
      true,
      () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' }),
    ],
    [
      'the close control',
      true,
      () => fireEvent.click(screen.getByRole('button', { name: 'Close' })),
    ],
  ])('%s returns focus to the button that opened the dialog', async (_name, disable, close) => {
    await renderPage(<Checkout disableWhileOpen={disable} />);
    const opener = screen.getByRole('button', { name: 'Pay now' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = await screen.findByRole('dialog');
    await waitFor(() => expect(dialog.contains(document.activeElement)).toBe(true));
    close();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });
});
