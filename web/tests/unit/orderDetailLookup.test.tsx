import { fireEvent, screen } from '@testing-library/react';
import { Route, Routes, useSearchParams } from 'react-router';
import { describe, expect, it } from 'vitest';
import { OrderSearchScreen } from '../../shop/orders/OrderSearchScreen';
import { fakeClient, renderPage, TEXTS } from './paymentHarness';

const T = TEXTS.order;

/** Shows what the order page would read from its address. */
function DetailProbe() {
  const [params] = useSearchParams();
  return <p data-testid="detail-params">{JSON.stringify(Object.fromEntries(params))}</p>;
}

function openLookup(account?: { email: string }) {
  const client = fakeClient(undefined, async (path) => {
    if (path === 'account.me' && account) {
      return { ...account, balance: 0, emailVerified: true, hasPassword: true };
    }
    throw new Error('not signed in');
  });
  return renderPage(
    <Routes>
      <Route path="/orders/search" element={<OrderSearchScreen />} />
      <Route path="/orders/detail" element={<DetailProbe />} />
    </Routes>,
    { path: '/orders/search', client, token: account ? 'tok-1' : undefined },
  );
}

const chooseTab = (name: string) =>
  fireEvent.mouseDown(screen.getByRole('tab', { name }), { button: 0 });
const type = (label: string, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
const searchLink = () => screen.queryByRole('link', { name: T.query });
const searchButton = () => screen.getByRole('button', { name: T.query }) as HTMLButtonElement;

describe('order look-up page, signed out', () => {
  it('shows the desk with both tabs, the e-mail tab first', async () => {
    await openLookup();
    expect(await screen.findByRole('heading', { name: T.searchTitle })).toBeTruthy();
    expect(screen.getByText(T.last5)).toBeTruthy();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual([
      T.emailTab,
      T.orderTab,
    ]);
    expect(screen.getByLabelText(T.email)).toBeTruthy();
  });

  it.each<[string, string, string | null, boolean]>([
    ['empty', '', null, false],
    ['not an address', 'buyer@example', null, true],
    ['a six-letter ending', 'buyer@example.abcdef', null, true],
    ['a plus address', 'a+tag@example.com', '/orders/detail?email=a%2Btag%40example.com', false],
  ])('e-mail %s', async (_name, text, href, complains) => {
    await openLookup();
    await screen.findByLabelText(T.email);
    type(T.email, text);
    expect(searchLink()?.getAttribute('href') ?? null).toBe(href);
    if (!href) expect(searchButton().disabled).toBe(true);
    expect(screen.queryByText(TEXTS.buy.errorInvalidEmail) !== null).toBe(complains);
  });

  it('an e-mail with a plus sign reaches the order page unchanged', async () => {
    const page = await openLookup();
    await screen.findByLabelText(T.email);
    type(T.email, 'a+tag@example.com');
    fireEvent.click(searchLink()!);
    expect(page.location()).toBe('/orders/detail?email=a%2Btag%40example.com');
    expect(screen.getByTestId('detail-params').textContent).toBe('{"email":"a+tag@example.com"}');
  });

  it('looks up by number from the order tab, also on Enter, and resets the field', async () => {
    const page = await openLookup();
    chooseTab(T.orderTab);
    const field = (await screen.findByLabelText(T.orderId)) as HTMLInputElement;
    expect(searchButton().disabled).toBe(true);
    type(T.orderId, 'LM 7&1');
    expect(searchLink()?.getAttribute('href')).toBe('/orders/detail?order_id=LM%207%261');
    fireEvent.click(screen.getByRole('button', { name: T.reset }));
    expect(field.value).toBe('');
    expect(searchLink()).toBeNull();

    type(T.orderId, 'LM1001');
    fireEvent.submit(field.closest('form')!);
    expect(page.location()).toBe('/orders/detail?order_id=LM1001');
    expect(page.navigation()).toBe('PUSH');
  });
});

describe('order look-up page, signed in', () => {
  it('never shows the search tabs', async () => {
    await openLookup({ email: 'me@example.com' });
    expect(await screen.findByRole('heading', { name: T.myOrdersTitle })).toBeTruthy();
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(screen.queryByLabelText(T.email)).toBeNull();
  });
});
