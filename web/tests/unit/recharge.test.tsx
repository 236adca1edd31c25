import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CreatedRecharge } from '../../core/rpc/contract/account';
import type { PayOption } from '../../core/rpc/contract/nowpayments';
import { toast } from '../../core/toast';
import { RechargeScreen } from '../../shop/account/RechargeScreen';
import type { PaymentDialogProps } from '../../shop/payment/PaymentDialog';
import { fakeClient, renderPage, TEXTS } from './paymentHarness';

vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.example/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

// The dialog is tested on its own; here only what the page hands it matters.
const dialogProps = vi.fn<(props: PaymentDialogProps) => void>();
vi.mock('../../shop/payment/PaymentDialog', () => ({
  PaymentDialog: (props: PaymentDialogProps) => {
    dialogProps(props);
    return props.open ? <div role="dialog" data-testid="payment-dialog" /> : null;
  },
}));

const T = TEXTS.account;
const SETTLE_URL = 'https://shop.example/api/recharge/settle';

const OPTIONS: PayOption[] = [
  { value: 'usdttrc20', label: 'USDT', network: 'TRC20', minUsd: 11 },
  { value: 'btc', label: 'Bitcoin', network: 'btc', minUsd: 24.2, logoUrl: 'https://c/btc.svg' },
  { value: 'usdterc20', label: 'USDT', network: '', minUsd: 15 },
];

const WECHAT: CreatedRecharge = {
  order_id: 'R1',
  pay_method: 'weixin',
  qrcode_url: 'https://shop.example/api/qr/R1.svg',
  amount_cny: 362.5,
};
const CRYPTO: CreatedRecharge = {
  order_id: 'R2',
  pay_method: 'nowpayments',
  pay_address: 'TAddr',
  pay_amount: 50.1,
  pay_currency: 'usdttrc20',
  pay_network: 'TRC20',
  remaining_seconds: 900,
};

type Status = number | Error;

/** A signed-in customer; the recharge status reads are answered in turn, the last repeating. */
async function openRecharge(
  created: CreatedRecharge | Error = WECHAT,
  statuses: Status[] = [0],
  options = OPTIONS,
) {
  const client = fakeClient(
    async (path) => {
      if (path !== 'account.createRecharge') throw new Error(path);
      if (created instanceof Error) throw created;
      return created;
    },
    async (path) => {
      if (path === 'account.me') {
        return { email: 'me@example.com', balance: 3, emailVerified: true, hasPassword: true };
      }
      if (path === 'nowpayments.payOptions') return options;
      if (path === 'account.rechargeStatus') {
        const next = statuses.length > 1 ? statuses.shift()! : statuses[0];
        if (next instanceof Error) throw next;
        return { status: next };
      }
      throw new Error(`unexpected query ${path}`);
    },
  );
  const settle = vi.fn(async (_url: string, _init?: RequestInit) => ({ ok: true }) as Response);
  vi.stubGlobal('fetch', settle);
  const page = await renderPage(<RechargeScreen />, {
    path: '/account/recharge',
    client,
    token: 'tok-1',
  });
  await screen.findByLabelText(T.amount);
  const calls = (path: string) => client.query.mock.calls.filter(([p]) => p === path);
  const settles = () => settle.mock.calls.filter(([url]) => url === SETTLE_URL);
  return { page, client, calls, settles, settle };
}

const amountField = () => screen.getByLabelText(T.amount) as HTMLInputElement;
const submitButton = () =>
  screen.getByRole('button', { name: T.rechargeSubmit }) as HTMLButtonElement;
const chooseCrypto = () => fireEvent.click(screen.getByRole('button', { name: T.crypto }));
const lastDialog = () => dialogProps.mock.lastCall![0];
const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

/** Sends the form with fake timers running, so every later 3 s step is under the test's hand. */
async function submitOnFakeTimers() {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  fireEvent.click(submitButton());
  await tick(1);
}

beforeEach(() => {
  dialogProps.mockClear();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the recharge form', () => {
  it('keeps digits and dots only, nine at most, and marks the chip of the amount', async () => {
    await openRecharge();
    expect(amountField().value).toBe('50');
    expect(screen.getByRole('button', { name: '$50' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.change(amountField(), { target: { value: '12a.5' } });
    expect(amountField().value).toBe('12.5');
    fireEvent.change(amountField(), { target: { value: '1234567890' } });
    expect(amountField().value).toBe('123456789');
    fireEvent.click(screen.getByRole('button', { name: '$200' }));
    expect(amountField().value).toBe('200');
    expect(screen.getByRole('button', { name: '$200' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: '$50' }).getAttribute('aria-pressed')).toBe('false');
  });

  it('Alipay only says it is coming', async () => {
    await openRecharge();
    fireEvent.click(screen.getByRole('button', { name: new RegExp(T.alipay) }));
    expect(toast.message).toHaveBeenCalledWith(T.comingSoon);
    expect(screen.getByRole('button', { name: T.wechat }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    expect(screen.queryByText(T.selectCurrency)).toBeNull();
  });

  it('an amount below every crypto minimum disables every currency and the submit', async () => {
    await openRecharge();
    fireEvent.change(amountField(), { target: { value: '5' } });
    chooseCrypto();
    const trigger = await screen.findByRole('combobox', { name: T.selectCurrency });
    expect(screen.getByText('Minimum $11 for the selected currency')).toBeTruthy();
    expect(submitButton().disabled).toBe(true);

    fireEvent.keyDown(trigger, { key: 'Enter' });
    const list = await screen.findByRole('listbox');
    const entries = within(list).getAllByRole('option');
    expect(entries.map((entry) => entry.textContent)).toEqual([
      'UUSDT≥$11',
      'UUSDT≥$15',
      'Bitcoin≥$25',
    ]);
    expect(entries.every((entry) => entry.getAttribute('aria-disabled') === 'true')).toBe(true);
    expect(entries[2].querySelector('img')?.getAttribute('src')).toBe('https://c/btc.svg');
    expect(within(list).getByText('Tron · TRC20')).toBeTruthy();
    expect(within(list).getByText('Ethereum · ERC20')).toBeTruthy();

    fireEvent.keyDown(list, { key: 'Escape' });
    fireEvent.change(amountField(), { target: { value: '11' } });
    expect(screen.queryByText('Minimum $11 for the selected currency')).toBeNull();
    expect(submitButton().disabled).toBe(false);
    fireEvent.change(amountField(), { target: { value: '5' } });
    fireEvent.click(screen.getByRole('button', { name: T.wechat }));
    expect(submitButton().disabled).toBe(false);
  });

  it('a currency the service does not offer keeps the submit disabled', async () => {
    await openRecharge(WECHAT, [0], [OPTIONS[1]]);
    chooseCrypto();
    await screen.findByRole('combobox', { name: T.selectCurrency });
    expect(submitButton().disabled).toBe(true);
  });

  it.each<[string, boolean, Record<string, unknown>]>([
    ['WeChat', false, { sessionToken: 'tok-1', amountUsd: 50, payMethod: 'weixin' }],
    [
      'crypto',
      true,
      { sessionToken: 'tok-1', amountUsd: 50, payMethod: 'nowpayments', payCurrency: 'usdttrc20' },
    ],
  ])('creates a %s recharge with exactly the fields it needs', async (_name, crypto, sent) => {
    const { client } = await openRecharge(crypto ? CRYPTO : WECHAT);
    if (crypto) {
      chooseCrypto();
      await screen.findByRole('combobox', { name: T.selectCurrency });
    }
    fireEvent.click(submitButton());
    await screen.findByTestId('payment-dialog');
    expect(client.mutation.mock.calls).toEqual([['account.createRecharge', sent]]);
  });

  it('opens the WeChat dialog with the yuan price, the dollar text and the waiting hints', async () => {
    await openRecharge(WECHAT);
    fireEvent.change(amountField(), { target: { value: '50.5' } });
    fireEvent.click(submitButton());
    await screen.findByTestId('payment-dialog');
    expect(lastDialog()).toMatchObject({
      open: true,
      price: 362.5,
      priceText: '$50.50',
      qrCodeUrl: WECHAT.qrcode_url,
      payUrl: null,
      orderId: 'R1',
      payment: '微信',
      cryptoInfo: null,
      cryptoHint: T.rechargePending,
      wechatHint: T.rechargePending,
    });
  });

  it('opens the crypto dialog with the transfer details', async () => {
    await openRecharge(CRYPTO);
    chooseCrypto();
    await screen.findByRole('combobox', { name: T.selectCurrency });
    fireEvent.click(submitButton());
    await screen.findByTestId('payment-dialog');
    expect(lastDialog()).toMatchObject({
      payment: 'crypto',
      priceText: '$50.00',
      cryptoInfo: {
        amount: 50.1,
        address: 'TAddr',
        currency: 'usdttrc20',
        network: 'TRC20',
        remainingSeconds: 900,
      },
    });
  });

  it('a refused creation shows the service message and opens nothing', async () => {
    await openRecharge(new Error('Amount too large'));
    fireEvent.click(submitButton());
    await act(async () => {});
    expect(toast.error).toHaveBeenCalledWith('Amount too large');
    expect(screen.queryByTestId('payment-dialog')).toBeNull();
  });
});

describe('watching an open recharge', () => {
  it('credited: success toast, balance read again, dialog closed, and no more asking', async () => {
    const { calls, settles } = await openRecharge(WECHAT, [0, new Error('502'), 1]);
    const meReads = calls('account.me').length;
    await submitOnFakeTimers();
    expect(screen.getByTestId('payment-dialog')).toBeTruthy();
    expect(calls('account.rechargeStatus')).toEqual([
      ['account.rechargeStatus', { sessionToken: 'tok-1', orderId: 'R1' }],
    ]);
    await tick(3000);
    expect(calls('account.rechargeStatus')).toHaveLength(2);
    expect(toast.success).not.toHaveBeenCalled();
    await tick(3000);
    expect(calls('account.rechargeStatus')).toHaveLength(3);
    expect(toast.success).toHaveBeenCalledWith(T.rechargeSuccess);
    expect(calls('account.me').length).toBe(meReads + 1);
    expect(screen.queryByTestId('payment-dialog')).toBeNull();

    await tick(30_000);
    expect(calls('account.rechargeStatus')).toHaveLength(3);
    expect(toast.success).toHaveBeenCalledTimes(1);
    expect(settles()).toHaveLength(0);
  });

  it('crypto: settles at once and every 3 s; closing by hand stops settling and asking', async () => {
    const { calls, settles } = await openRecharge(CRYPTO, [0]);
    chooseCrypto();
    await screen.findByRole('combobox', { name: T.selectCurrency });
    await submitOnFakeTimers();
    expect(settles()).toHaveLength(1);
    const [, init] = settles()[0];
    expect(init).toMatchObject({
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ sessionToken: 'tok-1', orderId: 'R2' }),
    });
    expect(calls('account.rechargeStatus')).toHaveLength(1);
    await tick(6000);
    expect(settles()).toHaveLength(3);
    expect(calls('account.rechargeStatus')).toHaveLength(3);

    act(() => lastDialog().onClose());
    expect(screen.queryByTestId('payment-dialog')).toBeNull();
    await tick(30_000);
    expect(settles()).toHaveLength(3);
    expect(calls('account.rechargeStatus')).toHaveLength(3);
    expect(toast.success).not.toHaveBeenCalled();
  });

  it('a failing settle request is ignored and tried again', async () => {
    const { settle } = await openRecharge(CRYPTO, [0]);
    settle.mockRejectedValue(new Error('offline'));
    chooseCrypto();
    await screen.findByRole('combobox', { name: T.selectCurrency });
    await submitOnFakeTimers();
    await tick(3000);
    expect(settle).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId('payment-dialog')).toBeTruthy();
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('expired: stops watching, closes the dialog and tells the buyer', async () => {
    const { calls } = await openRecharge(WECHAT, [0, 2]);
    await submitOnFakeTimers();
    await tick(3000);
    expect(toast.error).toHaveBeenCalledWith(T.rechargeExpired);
    expect(toast.success).not.toHaveBeenCalled();
    expect(screen.queryByTestId('payment-dialog')).toBeNull();
    await tick(30_000);
    expect(calls('account.rechargeStatus')).toHaveLength(2);
  });
});

describe('the recharge page signed out', () => {
  it('shows the way back and the sign-in card instead of the form', async () => {
    const client = fakeClient();
    await renderPage(<RechargeScreen />, { path: '/account/recharge', client });
    expect(await screen.findByText(T.loginRequired)).toBeTruthy();
    expect(screen.getByRole('heading', { name: T.rechargeTitle })).toBeTruthy();
    expect(screen.getByRole('link', { name: `← ${T.backToAccount}` }).getAttribute('href')).toBe(
      '/account',
    );
    expect(screen.queryByLabelText(T.amount)).toBeNull();
  });
});
