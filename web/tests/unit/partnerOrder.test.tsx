import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PartnerProduct } from '../../core/rpc/contract/unifiedProducts';
import { toast } from '../../core/toast';
import { stubFetch } from './helpers';
import { fakeShop, renderProductPage, TEXTS } from './productHarness';

vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.example/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const PARTNER: PartnerProduct = {
  item: {
    title: '合作邮箱',
    titleEn: 'Partner Gmail',
    category: 'gmail',
    subcategory: 'Aged',
    totalStock: 5,
    minPrice: 1,
    maxPrice: 2.5,
    rating: 4.25,
    rejectRate: 1.5,
  },
  rate: 7,
};

const PAY = 'https://pay.partner.example/invoice/77';
const open = vi.fn();

async function openPartner(signedIn = false) {
  if (signedIn) localStorage.setItem('lumora:customer:token', 'tok-1');
  const shop = fakeShop({
    partners: { 'a-7': PARTNER },
    account: signedIn ? { email: 'me@example.com', balance: 0 } : undefined,
  });
  await renderProductPage('/buy/a-7', shop);
  await screen.findByRole('heading', { name: 'Partner Gmail' });
}

const type = (label: string, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
const submit = () => fireEvent.click(screen.getByRole('button', { name: TEXTS.buy.submit }));
const sentBody = (fetchMock: ReturnType<typeof stubFetch>, call = 0) =>
  JSON.parse(String(fetchMock.mock.calls[call][1]?.body)) as Record<string, unknown>;
const sentKey = (fetchMock: ReturnType<typeof stubFetch>, call: number) =>
  (fetchMock.mock.calls[call][1]?.headers as Record<string, string>)['Idempotency-Key'];

beforeEach(() => {
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.message).mockClear();
  open.mockClear();
  vi.stubGlobal('open', open);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('partner product display', () => {
  it.each([
    ['en', '$1.00 ~ $2.50'],
    ['zh', '¥7.00 ~ ¥17.50'],
  ] as const)('prices the offer range in %s', async (locale, price) => {
    const shop = fakeShop({ partners: { 'a-7': PARTNER } });
    await renderProductPage('/buy/a-7', shop, locale);
    expect(await screen.findByText(price)).toBeTruthy();
    expect(screen.getByText('★ 4.3')).toBeTruthy();
    expect(screen.getByText('Reject 1.5%')).toBeTruthy();
    expect(screen.getByText('gmail · Aged')).toBeTruthy();
    // Every payment system is offered, LTC first.
    const systems = within(screen.getByLabelText(TEXTS.buy.selectCryptoCurrency)).getAllByRole(
      'option',
    );
    expect(systems.map((option) => option.textContent)).toEqual([
      'Ł LTC',
      '₿ BTC',
      'Ξ ETH',
      '₮ USDT TRC20',
      '₮ USDT ERC20',
      'B BNB',
      'T TRX',
    ]);
  });
});

describe('placing a partner order', () => {
  it('posts the order with a key and opens the payment page from the click', async () => {
    const fetchMock = stubFetch({ paymentUrl: PAY, orderId: 'P-88' });
    await openPartner();
    type(TEXTS.buy.email, 'buyer@example.com');
    type(TEXTS.buy.quantity, '2');
    fireEvent.change(screen.getByLabelText(TEXTS.buy.selectCryptoCurrency), {
      target: { value: '104' },
    });
    submit();

    await screen.findByText('订单已创建');
    expect(screen.getByText('P-88')).toBeTruthy();
    expect(String(fetchMock.mock.calls[0][0])).toBe('https://shop.example/api/accsmarket/order');
    expect(fetchMock.mock.calls[0][1]?.method).toBe('POST');
    expect(sentBody(fetchMock)).toEqual({
      productId: 7,
      quantity: 2,
      email: 'buyer@example.com',
      paymentSystem: '104',
    });
    expect(sentKey(fetchMock, 0)).toMatch(/^[0-9a-f-]{32,36}$/);
    // Nothing leaves the page until the buyer asks for it.
    expect(open).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: '前往支付' }));
    expect(open).toHaveBeenCalledWith(PAY, '_blank', 'noopener,noreferrer');
    // The form is gone: only the result card remains.
    expect(screen.queryByRole('button', { name: TEXTS.buy.submit })).toBeNull();
  });

  it('orders for the signed-in account with its own e-mail', async () => {
    const fetchMock = stubFetch({ paymentUrl: PAY, orderId: 'P-1' });
    await openPartner(true);
    await screen.findByText('me@example.com');
    submit();
    await screen.findByText('订单已创建');
    expect(sentBody(fetchMock).email).toBe('me@example.com');
  });

  it.each([
    ['no address', { orderId: 'P-1' }],
    ['an empty address', { paymentUrl: '', orderId: 'P-1' }],
    ['a script address', { paymentUrl: 'javascript:alert(1)', orderId: 'P-1' }],
    ['a data address', { paymentUrl: 'data:text/html,<b>x</b>', orderId: 'P-1' }],
    ['a file address', { paymentUrl: 'file:///etc/passwd', orderId: 'P-1' }],
    ['a relative address', { paymentUrl: '/pay/1', orderId: 'P-1' }],
  ])('a success answer with %s is a failed order', async (_name, answer) => {
    stubFetch(answer);
    await openPartner();
    type(TEXTS.buy.email, 'buyer@example.com');
    submit();
    expect((await screen.findByRole('alert')).textContent).toBe(TEXTS.buy.orderFailed);
    expect(toast.error).toHaveBeenCalledWith(TEXTS.buy.orderFailed);
    expect(screen.queryByText('订单已创建')).toBeNull();
    expect(open).not.toHaveBeenCalled();
  });

  it.each<[string, unknown, number, string]>([
    ['the answer error', { error: '库存不足', message: 'ignored' }, 409, '库存不足'],
    ['the answer message', { message: 'Partner offline' }, 502, 'Partner offline'],
    ['the fixed text', { detail: 'x' }, 500, '下单失败'],
    ['a network failure', new TypeError('Failed to fetch'), 200, '网络错误，请重试'],
    ['a non-JSON answer', '<html>', 200, '网络错误，请重试'],
  ])('a failure shows %s', async (_name, answer, status, text) => {
    stubFetch(answer, status);
    await openPartner();
    type(TEXTS.buy.email, 'buyer@example.com');
    submit();
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect(toast.error).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: TEXTS.buy.submit })).toHaveProperty(
      'disabled',
      false,
    );
  });

  it('keeps the key across a retry and takes a new one when the quantity changes', async () => {
    const fetchMock = stubFetch({ error: 'busy' }, 503);
    await openPartner();
    type(TEXTS.buy.email, 'buyer@example.com');
    const sendAndWait = async (calls: number) => {
      submit();
      await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(calls));
      await screen.findByRole('alert');
    };
    await sendAndWait(1);
    await sendAndWait(2);
    expect(sentKey(fetchMock, 1)).toBe(sentKey(fetchMock, 0));
    type(TEXTS.buy.quantity, '3');
    await sendAndWait(3);
    expect(sentKey(fetchMock, 2)).not.toBe(sentKey(fetchMock, 0));
    expect(sentBody(fetchMock, 2).quantity).toBe(3);
  });

  it.each([
    ['zero', '0'],
    ['empty', ''],
    ['above the stock', '6'],
    ['a fraction', '1.5'],
  ])('a quantity %s is refused without a request', async (_name, quantity) => {
    const fetchMock = stubFetch({ paymentUrl: PAY, orderId: 'P-1' });
    await openPartner();
    type(TEXTS.buy.email, 'buyer@example.com');
    type(TEXTS.buy.quantity, quantity);
    submit();
    expect((await screen.findByRole('alert')).textContent).toBe(TEXTS.buy.errorOutOfStock);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('checks the e-mail before the quantity, and fiat only says it is coming', async () => {
    const fetchMock = stubFetch({ paymentUrl: PAY, orderId: 'P-1' });
    await openPartner();
    type(TEXTS.buy.quantity, '0');
    submit();
    expect((await screen.findByRole('alert')).textContent).toBe(TEXTS.buy.errorInvalidEmail);
    fireEvent.click(screen.getByRole('button', { name: TEXTS.buy.fiatGroup }));
    submit();
    expect(toast.message).toHaveBeenCalledWith(TEXTS.buy.paymentComingSoon, { icon: '🛠️' });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
