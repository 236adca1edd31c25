import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ProductType } from '../../core/rpc/contract/unifiedProducts';
import { writeCustomerToken } from '../../core/session';
import { toast } from '../../core/toast';
import zh from '../../locales/zh';
import type { SignInDialogProps } from '../../shop/account/SignInDialog';
import type { PaymentDialogProps } from '../../shop/payment/PaymentDialog';
import { stubMobileShell } from './chromeHarness';
import {
  BUY,
  payOption,
  productType,
  renderSocialPage,
  socialDetail,
  socialShop,
  variant,
  type SocialShop,
} from './socialHarness';

vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.test/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const dialogProps = vi.fn<(props: PaymentDialogProps) => void>();
vi.mock('../../shop/payment/PaymentDialog', () => ({
  PaymentDialog: (props: PaymentDialogProps) => {
    dialogProps(props);
    return props.open ? <div data-testid="payment-dialog" /> : null;
  },
}));

// Signing in is tested with the account screens; here it succeeds with a new token at a press.
vi.mock('../../shop/account/SignInDialog', () => ({
  SignInDialog: ({ open, onOpenChange, onSuccess }: SignInDialogProps) =>
    open ? (
      <div role="dialog" aria-label="Sign in">
        <button
          type="button"
          onClick={() => {
            writeCustomerToken('tok-new');
            onSuccess?.('tok-new', 'buyer@example.com');
            onOpenChange(false);
          }}
        >
          Finish sign-in
        </button>
      </div>
    ) : null,
}));

interface PlainCall {
  path: string;
  body: Record<string, unknown>;
  headers: Record<string, string>;
}

type PlainAnswer = { status?: number; body?: unknown } | Error;

/** The plain JSON paths: each balance purchase takes the next answer, the last one repeats. */
function stubPlainFetch(balance: PlainAnswer[], partners: PlainAnswer = { body: {} }) {
  const calls: PlainCall[] = [];
  let next = 0;
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
      const url = new URL(String(input));
      expect(url.origin).toBe('https://shop.test');
      calls.push({
        path: url.pathname,
        body: JSON.parse(String(init.body)) as Record<string, unknown>,
        headers: init.headers as Record<string, string>,
      });
      const answer =
        url.pathname === '/api/orders/balance'
          ? balance[Math.min(next++, balance.length - 1)]
          : partners;
      if (answer instanceof Error) throw answer;
      const status = answer.status ?? 200;
      return {
        ok: status >= 200 && status < 300,
        status,
        json: async () => answer.body ?? {},
      } as Response;
    }),
  );
  const to = (path: string) => calls.filter((call) => call.path === path);
  return {
    calls,
    balance: () => to('/api/orders/balance'),
    partners: () => to('/api/accsmarket/products/partners'),
  };
}

async function openForm(types: ProductType[], shop: SocialShop = {}, token?: string) {
  const fake = socialShop({ details: { 'd-5': socialDetail(types) }, ...shop });
  await renderSocialPage(fake, { token });
  await screen.findByRole('heading', { name: 'Twitter accounts' });
  if (token && shop.account) await screen.findByText(BUY.balanceAvailable);
  return fake;
}

const submitButton = () => screen.getByRole('button', { name: BUY.submit });
const pressSubmit = () => fireEvent.click(submitButton());
const quantity = () => screen.getByLabelText(new RegExp(BUY.quantity)) as HTMLInputElement;
const pressed = (name: string | RegExp) =>
  screen.getByRole('button', { name, pressed: true }).textContent;
const PAID = { body: { order_id: 'SO-1', processing: false } };

beforeEach(() => {
  dialogProps.mockClear();
});

describe('choosing type and variant', () => {
  const many = Array.from({ length: 7 }, (_, i) =>
    variant({ externalId: `a${i + 1}`, labelEn: `Variant ${i + 1}`, stock: i === 1 ? 0 : 9 }),
  );
  const types = [
    productType({ subcategory: 'a', labelEn: 'Fresh', variants: many }),
    productType({
      subcategory: 'b',
      labelEn: 'Bundle',
      sellPrice: 0.5,
      minOrderQty: 10,
      orderStep: 5,
      content: '中文',
      contentEn: 'Bundles of ten',
      variants: [variant({ externalId: 'b1', labelEn: 'Bulk', sellPrice: 0.5 })],
    }),
  ];

  it('pages the variants, resets on a type change and follows the type', async () => {
    await openForm(types);
    expect(pressed(/Fresh/)).toContain('Fresh');
    expect(pressed(/Variant 1/)).toContain('Variant 1');
    expect(screen.getByRole('button', { name: /Variant 2/ })).toHaveProperty('disabled', true);
    expect(screen.queryByRole('button', { name: /Variant 6/ })).toBeNull();
    expect(screen.getByText('1 / 2')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: BUY.nextPage }));
    fireEvent.click(screen.getByRole('button', { name: /Variant 6/ }));
    expect(pressed(/Variant 6/)).toContain('Variant 6');
    expect(screen.getByText('About these accounts')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Bundle/ }));
    expect(quantity().value).toBe('10');
    expect(pressed(/Bulk/)).toContain('Bulk');
    // The type's own text replaces the product's, and bundles show unit and total.
    expect(screen.getByText('Bundles of ten')).toBeTruthy();
    expect(screen.getByTestId('price-total').textContent).toBe('$5.00');
    expect(screen.getByText('Min 10, in steps of 5')).toBeTruthy();

    fireEvent.change(quantity(), { target: { value: '12' } });
    expect(
      screen.getByText('Quantity must meet the minimum (at least 10, in steps of 5)'),
    ).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Fresh/ }));
    expect(quantity().value).toBe('1');
    expect(screen.getByText('1 / 2')).toBeTruthy();
    expect(pressed(/Variant 1/)).toContain('Variant 1');
  });

  it('shows every price in yuan while a fiat method is chosen', async () => {
    await openForm([types[1]]);
    const block = screen.getByTestId('price-block');
    expect(within(block).getByTestId('price-total').textContent).toBe('$5.00');
    fireEvent.click(screen.getByRole('button', { name: BUY.fiatGroup }));
    expect(within(block).getByTestId('price-total').textContent).toBe('¥35.00');
    expect(screen.getByRole('button', { name: /Bundle/ }).textContent).toContain('¥3.50');
    fireEvent.click(screen.getByRole('button', { name: BUY.cryptoGroup }));
    expect(within(block).getByTestId('price-total').textContent).toBe('$5.00');
  });

  it('names the partner shortage and keeps submit disabled', async () => {
    await openForm([
      productType({
        variants: [variant({ sourcingMode: 'direct', stock: 5, maxOrderableQty: 0 })],
      }),
    ]);
    expect(screen.getByText(BUY.supplierUnavailableHint)).toBeTruthy();
    expect(screen.getByRole('button', { name: BUY.supplierUnavailable })).toHaveProperty(
      'disabled',
      true,
    );
  });
});

describe('paying from the balance', () => {
  const account = { email: 'buyer@example.com', balance: 100 };

  it('signed out, submit signs in first and then buys without a second press', async () => {
    const plain = stubPlainFetch([PAID]);
    await openForm([productType()], { account });
    pressSubmit();
    expect(plain.balance()).toHaveLength(0);
    fireEvent.click(await screen.findByRole('button', { name: 'Finish sign-in' }));
    await waitFor(() => expect(screen.getByTestId('location').textContent).toContain('SO-1'));
    expect(plain.balance()[0].body).toEqual({
      productId: 5,
      num: 1,
      subcategory: 'aged',
      variantExternalId: 'v1',
      locale: 'en',
      sessionToken: 'tok-new',
    });
    expect(screen.getByTestId('location').textContent).toBe('/orders/detail?order_id=SO-1');
    expect(toast.success).toHaveBeenCalledWith(BUY.balancePaySuccess);
  });

  it('the balance button signs in without buying anything', async () => {
    const plain = stubPlainFetch([PAID]);
    await openForm([productType()], { account });
    fireEvent.click(screen.getByRole('button', { name: BUY.balanceLoginHint }));
    fireEvent.click(await screen.findByRole('button', { name: 'Finish sign-in' }));
    await screen.findByText(BUY.balanceAvailable);
    expect(plain.balance()).toHaveLength(0);
  });

  it('a refused token signs in again and resends with the same key', async () => {
    const plain = stubPlainFetch([{ status: 401, body: { code: 'unauthorized' } }, PAID]);
    await openForm([productType()], { account }, 'tok-old');
    pressSubmit();
    fireEvent.click(await screen.findByRole('button', { name: 'Finish sign-in' }));
    await waitFor(() => expect(plain.balance()).toHaveLength(2));
    const [first, second] = plain.balance();
    expect([first.body.sessionToken, second.body.sessionToken]).toEqual(['tok-old', 'tok-new']);
    expect(first.headers['Idempotency-Key']).toMatch(/\S{16,}/);
    expect(second.headers['Idempotency-Key']).toBe(first.headers['Idempotency-Key']);
    expect(first.headers['Content-Type']).toBe('application/json');
  });

  it('keeps the key for a retry after a network failure and renews it for a new quantity', async () => {
    const plain = stubPlainFetch([
      new TypeError('offline'),
      { status: 500, body: 'not json' },
      { status: 400, body: { error: 'Variant withdrawn' } },
      { body: { order_id: 'SO-9', processing: true } },
    ]);
    const shop = await openForm([productType()], { account }, 'tok-old');
    const key = (index: number) => plain.balance()[index].headers['Idempotency-Key'];

    pressSubmit();
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(BUY.orderFailed));
    await waitFor(() => expect(submitButton()).toHaveProperty('disabled', false));
    pressSubmit();
    await waitFor(() => expect(plain.balance()).toHaveLength(2));
    expect(key(1)).toBe(key(0));
    await waitFor(() => expect(toast.error).toHaveBeenCalledTimes(2));
    expect(toast.error).toHaveBeenLastCalledWith(BUY.orderFailed);

    fireEvent.change(quantity(), { target: { value: '2' } });
    await waitFor(() => expect(submitButton()).toHaveProperty('disabled', false));
    pressSubmit();
    await waitFor(() => expect(toast.error).toHaveBeenLastCalledWith('Variant withdrawn'));
    expect(key(2)).not.toBe(key(0));
    expect(plain.balance()[2].body.num).toBe(2);

    await waitFor(() => expect(submitButton()).toHaveProperty('disabled', false));
    const balanceReads = shop.calls('query', 'account.me').length;
    pressSubmit();
    await waitFor(() =>
      expect(screen.getByTestId('location').textContent).toBe('/orders/detail?order_id=SO-9'),
    );
    // The balance changed: the session is read again.
    await waitFor(() =>
      expect(shop.calls('query', 'account.me').length).toBeGreaterThan(balanceReads),
    );
    expect(key(3)).toBe(key(2));
    expect(toast.success).toHaveBeenCalledWith(BUY.balancePayProcessing);
  });

  it('a balance below the total disables submit and offers a recharge', async () => {
    stubPlainFetch([PAID]);
    await openForm(
      [productType({ variants: [variant({ sellPrice: 3 })] })],
      {
        account: { ...account, balance: 1 },
      },
      'tok-old',
    );
    expect(submitButton()).toHaveProperty('disabled', true);
    expect(screen.getByText(/Insufficient balance, \$2\.00 short\./)).toBeTruthy();
    fireEvent.click(screen.getByRole('link', { name: BUY.goRecharge }));
    expect(screen.getByTestId('location').textContent).toBe('/account/recharge');
  });

  it('tells the buyer when the service finds the balance short', async () => {
    const plain = stubPlainFetch([{ status: 402, body: { code: 'insufficient_balance' } }]);
    await openForm([productType()], { account }, 'tok-old');
    pressSubmit();
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(BUY.balanceInsufficient));
    expect(plain.balance()).toHaveLength(1);
    expect(screen.queryByRole('dialog', { name: 'Sign in' })).toBeNull();
  });

  it('sends three units when the stock allows though the orderable maximum is two', async () => {
    const plain = stubPlainFetch([PAID]);
    await openForm(
      [productType({ variants: [variant({ stock: 5, maxOrderableQty: 2 })] })],
      { account },
      'tok-old',
    );
    fireEvent.change(quantity(), { target: { value: '3' } });
    fireEvent.click(screen.getByRole('button', { name: BUY.fiatGroup }));
    pressSubmit();
    expect(toast.error).toHaveBeenCalledWith(BUY.errorOutOfStock);

    fireEvent.click(screen.getByRole('button', { name: BUY.balanceGroup }));
    pressSubmit();
    await waitFor(() => expect(plain.balance()).toHaveLength(1));
    expect(plain.balance()[0].body.num).toBe(3);
  });
});

describe('ordering a partner-sourced variant', () => {
  const direct = [
    productType({
      variants: [variant({ externalId: 'p9', sourcingMode: 'direct', logicalVariantId: 4 })],
    }),
  ];

  it.each<[string, PlainAnswer]>([
    ['answers', { body: { ok: true } }],
    ['fails', new TypeError('offline')],
  ])('asks the partner first, and goes on when that call %s', async (_name, partners) => {
    const plain = stubPlainFetch([PAID], partners);
    const shop = await openForm(direct, { account: { email: 'b@example.com', balance: 50 } }, 't');
    fireEvent.click(screen.getByRole('button', { name: BUY.fiatGroup }));
    pressSubmit();
    await waitFor(() => expect(shop.calls('mutation', 'orders.create')).toHaveLength(1));
    expect(plain.partners()).toHaveLength(1);
    expect(plain.partners()[0].body).toEqual({ productId: 'p9' });
    expect(shop.calls('mutation', 'orders.create')[0]).toEqual({
      product_id: 5,
      num: 1,
      email: 'b@example.com',
      payment: '微信',
      subcategory: 'aged',
      variantExternalId: 'p9',
      logicalVariantId: 4,
      locale: 'en',
    });

    fireEvent.click(screen.getByRole('button', { name: BUY.balanceGroup }));
    await waitFor(() => expect(submitButton()).toHaveProperty('disabled', false));
    pressSubmit();
    await waitFor(() => expect(plain.balance()).toHaveLength(1));
    expect(plain.calls.map((call) => call.path)).toEqual([
      '/api/accsmarket/products/partners',
      '/api/accsmarket/products/partners',
      '/api/orders/balance',
    ]);
    expect(plain.balance()[0].body.logicalVariantId).toBe(4);
  });

  it('does not call the partner for stocked variants', async () => {
    const plain = stubPlainFetch([PAID]);
    await openForm([productType()], { account: { email: 'b@example.com', balance: 50 } }, 't');
    pressSubmit();
    await waitFor(() => expect(plain.balance()).toHaveLength(1));
    expect(plain.partners()).toHaveLength(0);
  });
});

describe('paying by crypto', () => {
  it('disables every currency below its minimum and says so', async () => {
    await openForm([productType({ variants: [variant({ sellPrice: 9 })] })], {
      payOptions: [payOption('usdttrc20', 10), payOption('btc', 20)],
    });
    fireEvent.click(screen.getByRole('button', { name: BUY.cryptoGroup }));
    expect(
      await screen.findByText(
        'Order $9.00 is below the crypto minimum — add quantity or use another method',
      ),
    ).toBeTruthy();
    expect(submitButton()).toHaveProperty('disabled', true);
    fireEvent.change(quantity(), { target: { value: '2' } });
    expect(submitButton()).toHaveProperty('disabled', false);
  });

  it('opens the crypto view with the dollar total and fills in the transfer', async () => {
    stubPlainFetch([PAID]);
    const shop = await openForm([productType({ variants: [variant({ sellPrice: 12 })] })], {
      payOptions: [payOption('usdttrc20', 10)],
      createOrder: () => ({ order_id: 'C-1', pay_address: 'TAddr', pay_amount: 12.3 }),
    });
    fireEvent.click(screen.getByRole('button', { name: BUY.cryptoGroup }));
    fireEvent.change(screen.getByLabelText(BUY.email), { target: { value: 'a@b.co' } });
    await waitFor(() => expect(submitButton()).toHaveProperty('disabled', false));
    await act(async () => pressSubmit());
    await waitFor(() => expect(dialogProps.mock.lastCall?.[0].cryptoInfo).toBeTruthy());
    const props = dialogProps.mock.lastCall![0];
    expect(props).toMatchObject({
      open: true,
      payment: 'crypto',
      price: 84,
      priceText: '$12.00',
      orderId: 'C-1',
      cryptoInfo: { address: 'TAddr', amount: 12.3, currency: 'usdttrc20', remainingSeconds: 1200 },
    });
    expect(shop.calls('mutation', 'orders.create')[0]).toMatchObject({
      email: 'a@b.co',
      payment: 'crypto',
      payCurrency: 'usdttrc20',
    });
  });
});

describe('in the mobile shell', () => {
  it('buys from the purchase bar and folds the details below the form', async () => {
    stubMobileShell();
    await openForm([productType({ minOrderQty: 2, variants: [variant({ sellPrice: 1.25 })] })]);
    const bar = await screen.findByTestId('sticky-purchase-bar');
    expect(within(bar).getByText('Aged accounts · ×2')).toBeTruthy();
    expect(within(bar).getByText('$2.50')).toBeTruthy();
    // The bar's button is the only submit button.
    expect(screen.getAllByRole('button', { name: BUY.submit })).toHaveLength(1);
    fireEvent.click(within(bar).getByRole('button', { name: BUY.submit }));
    expect(await screen.findByRole('button', { name: 'Finish sign-in' })).toBeTruthy();

    const toggle = screen.getByRole('button', { name: BUY.expandDetail });
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(toggle);
    expect(screen.getByRole('button', { name: BUY.collapseDetail })).toBeTruthy();
    // Details come after the form in reading order.
    const form = document.querySelector('form')!;
    const details = screen.getByRole('heading', { name: BUY.productDetail });
    expect(form.compareDocumentPosition(details) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });
});

describe('edges of the page', () => {
  it('shows only a notice for a product without types', async () => {
    await renderSocialPage(socialShop({ details: { 'd-5': socialDetail([]) } }));
    expect(await screen.findByText(BUY.noTypes)).toBeTruthy();
    expect(screen.queryByRole('heading')).toBeNull();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('speaks Chinese in zh, keeps dollars for the balance, and waits for currencies', async () => {
    const detail = socialDetail([productType()]);
    await renderSocialPage(
      socialShop({ details: { 'd-5': detail }, payOptions: new Error('down') }),
      { locale: 'zh' },
    );
    await screen.findByRole('heading', { name: '推特账号' });
    expect(screen.getByText('全自动发货 · 即时到账')).toBeTruthy();
    expect(screen.getByText('中文介绍')).toBeTruthy();
    expect(screen.getByRole('button', { name: /老号/ }).textContent).toContain('$2.00');
    fireEvent.click(screen.getByRole('button', { name: zh.buy.cryptoGroup as string }));
    expect(await screen.findByText('加密支付选项加载中…')).toBeTruthy();
    expect(screen.getByRole('button', { name: zh.buy.submit as string })).toHaveProperty(
      'disabled',
      true,
    );
  });
});
