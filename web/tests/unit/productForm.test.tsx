import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { bottomBarCounter } from '../../core/chrome/bottomBarCounter';
import { pageTitleStore } from '../../core/chrome/pageTitleStore';
import { RpcClientError } from '../../core/rpc/errors';
import { rememberBuyerEmail } from '../../core/session';
import { toast } from '../../core/toast';
import type { PaymentDialogProps } from '../../shop/payment/PaymentDialog';
import { stubMobileShell } from './chromeHarness';
import { deferred } from './rpcFakes';
import {
  fakeShop,
  renderProductPage,
  standardProduct,
  TEXTS,
  type FakeShop,
} from './productHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

vi.mock('../../core/session', async (original) => ({
  ...(await original<typeof import('../../core/session')>()),
  rememberBuyerEmail: vi.fn(),
}));

// The dialog itself is tested on its own; here only what the form hands it matters.
const dialogProps = vi.fn<(props: PaymentDialogProps) => void>();
vi.mock('../../shop/payment/PaymentDialog', () => ({
  PaymentDialog: (props: PaymentDialogProps) => {
    dialogProps(props);
    return props.open ? <div role="dialog" data-testid="payment-dialog" /> : null;
  },
}));

const lastDialog = () => dialogProps.mock.lastCall?.[0];

async function openForm(shopOptions: FakeShop = {}, path = '/buy/d-12') {
  const shop = fakeShop({ products: { 12: { item: standardProduct() } }, ...shopOptions });
  const view = await renderProductPage(path, shop);
  // The heading, not the bare text: in the mobile shell the purchase bar repeats the title.
  await screen.findByRole('heading', { name: 'Telegram account' });
  return { shop, view };
}

const emailInput = () => screen.getByLabelText(TEXTS.buy.email) as HTMLInputElement;
const quantityInput = () => screen.getByLabelText(TEXTS.buy.quantity) as HTMLInputElement;
const type = (input: HTMLElement, value: string) => fireEvent.change(input, { target: { value } });
const submit = () => fireEvent.click(screen.getByRole('button', { name: TEXTS.buy.submit }));

beforeEach(() => {
  dialogProps.mockClear();
});

describe('submitting the standard form', () => {
  it.each<
    [
      string,
      { email?: string; quantity?: string; payment?: string; stock?: number },
      string,
      'error' | 'message',
    ]
  >([
    ['no e-mail', { email: '' }, TEXTS.buy.errorInvalidEmail, 'error'],
    [
      'a bad e-mail before Alipay',
      { email: 'buyer@', payment: '支付宝' },
      TEXTS.buy.errorInvalidEmail,
      'error',
    ],
    [
      'Alipay before a bad quantity',
      { payment: '支付宝', quantity: '0' },
      TEXTS.buy.paymentComingSoon,
      'message',
    ],
    ['21 units within stock', { quantity: '21' }, TEXTS.buy.errorInvalidQuantity, 'error'],
    ['3 units with stock 2', { quantity: '3', stock: 2 }, TEXTS.buy.errorOutOfStock, 'error'],
  ])('%s → its toast, nothing sent', async (_name, draft, text, tone) => {
    await openForm({ products: { 12: { item: standardProduct({ num: draft.stock ?? 50 }) } } });
    type(emailInput(), draft.email ?? 'buyer@example.com');
    if (draft.quantity !== undefined) type(quantityInput(), draft.quantity);
    if (draft.payment) {
      fireEvent.change(screen.getByLabelText(TEXTS.buy.payment), {
        target: { value: draft.payment },
      });
    }
    submit();
    if (tone === 'error') expect(toast.error).toHaveBeenCalledWith(text);
    else expect(toast.message).toHaveBeenCalledWith(text, { icon: '🛠️' });
    expect(toast.error).toHaveBeenCalledTimes(tone === 'error' ? 1 : 0);
    expect(screen.queryByTestId('payment-dialog')).toBeNull();
  });

  it('opens the dialog at once, creates the order, then hands over its QR and watches it', async () => {
    const answer = deferred<{ order_id: string; qrcode_url: string; pay_url: string }>();
    const { shop } = await openForm({ createOrder: () => answer.promise });
    type(emailInput(), 'buyer@example.com');
    type(quantityInput(), '3');
    submit();

    await screen.findByTestId('payment-dialog');
    expect(lastDialog()).toMatchObject({ open: true, price: 37.5, qrCodeUrl: '', payment: '微信' });
    expect(shop.calls('mutation', 'orders.create')).toEqual([
      { product_id: 12, num: 3, email: 'buyer@example.com', payment: '微信', locale: 'en' },
    ]);
    expect(screen.getByRole('button', { name: TEXTS.buy.submit }).getAttribute('aria-busy')).toBe(
      'true',
    );

    await act(async () =>
      answer.resolve({
        order_id: 'ORD-7',
        qrcode_url: 'https://pay.example/qr.png',
        pay_url: 'weixin://wxpay/x',
      }),
    );
    expect(lastDialog()).toMatchObject({
      open: true,
      orderId: 'ORD-7',
      qrCodeUrl: 'https://pay.example/qr.png',
      payUrl: 'weixin://wxpay/x',
    });
    await waitFor(() => expect(shop.calls('mutation', 'orders.byOrderId')).toEqual(['ORD-7']));
  });

  it('shows the service error and leaves the dialog loading', async () => {
    await openForm({ createOrder: () => new RpcClientError('库存不足') });
    type(emailInput(), 'buyer@example.com');
    submit();
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('库存不足'));
    expect(lastDialog()).toMatchObject({ open: true, qrCodeUrl: '' });
  });

  it('a signed-in customer sees the account box and orders to the account address', async () => {
    localStorage.setItem('lumora:customer:token', 'tok-1');
    const { shop } = await openForm({ account: { email: 'me@example.com', balance: 3 } });
    const box = await screen.findByTestId('account-email');
    expect(box.textContent).toContain('me@example.com');
    expect(box.textContent).toContain(TEXTS.buy.emailLoggedInHint);
    expect(screen.queryByLabelText(TEXTS.buy.email)).toBeNull();
    submit();
    await waitFor(() => expect(shop.calls('mutation', 'orders.create')).toHaveLength(1));
    expect(shop.calls('mutation', 'orders.create')[0]).toMatchObject({ email: 'me@example.com' });
  });
});

describe('form fields', () => {
  it('remembers only addresses that pass the check, and flags the rest under the field', async () => {
    await openForm();
    for (const text of [
      'b',
      'buyer@',
      'buyer@example',
      'buyer@example.com',
      'buyer@example.comcom',
      '',
    ]) {
      type(emailInput(), text);
    }
    expect(vi.mocked(rememberBuyerEmail).mock.calls).toEqual([['buyer@example.com']]);
    type(emailInput(), 'buyer@example');
    expect(screen.getByText(TEXTS.buy.errorInvalidEmail)).toBeTruthy();
    expect(emailInput().getAttribute('aria-invalid')).toBe('true');
  });

  it.each<[string, boolean]>([
    ['1', false],
    ['20', false],
    ['0', true],
    ['05', true],
    ['', true],
  ])('quantity %j shows the inline error: %s', async (text, flagged) => {
    await openForm();
    type(quantityInput(), text);
    expect(screen.queryByText(TEXTS.buy.errorInvalidQuantity) !== null).toBe(flagged);
  });

  it('publishes the product title for the mobile header while open', async () => {
    const { view } = await openForm();
    expect(pageTitleStore.get()).toBe('Telegram account');
    view.unmount();
    expect(pageTitleStore.get()).toBeNull();
  });
});

describe('mobile purchase bar', () => {
  it('shows the title and the yuan total, hides the tab bar while mounted', async () => {
    stubMobileShell();
    const { view } = await openForm();
    const bar = await screen.findByTestId('sticky-purchase-bar');
    expect(bottomBarCounter.get()).toBe(1);
    expect(bar.textContent).toContain('Telegram account');
    expect(bar.textContent).toContain('¥12.5');
    type(quantityInput(), '4');
    expect(bar.textContent).toContain('¥50');
    view.unmount();
    expect(bottomBarCounter.get()).toBe(0);
  });

  it('cannot be pressed while the product is out of stock', async () => {
    stubMobileShell();
    await openForm({ products: { 12: { item: standardProduct({ num: 0 }) } } });
    const bar = await screen.findByTestId('sticky-purchase-bar');
    expect(bar.querySelector('button')?.disabled).toBe(true);
  });

  it('is not drawn outside the mobile shell', async () => {
    await openForm();
    expect(screen.queryByTestId('sticky-purchase-bar')).toBeNull();
    expect(bottomBarCounter.get()).toBe(0);
  });
});
