import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { LedgerEntry } from '../../core/rpc/contract/account';
import { formatDelta, LedgerScreen } from '../../shop/account/LedgerScreen';
import { formatOrderTime } from '../../shop/orders/orderState';
import { fakeClient, renderPage, TEXTS } from './paymentHarness';
import { deferred } from './rpcFakes';

vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.example/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

const T = TEXTS.account;
const AT = '2024-05-01T02:03:04Z';

const entry = (id: number, change: Partial<LedgerEntry> = {}): LedgerEntry => ({
  id,
  type: 'recharge',
  createdAt: AT,
  memo: null,
  delta: 10,
  balanceAfter: 10,
  ...change,
});

type Page = { items: LedgerEntry[]; nextCursor?: string | null };

/** A signed-in customer whose ledger pages are answered in turn. */
async function openLedger(pages: Array<Page | Promise<Page>>) {
  const client = fakeClient(undefined, async (path) => {
    if (path === 'account.me') {
      return { email: 'me@example.com', balance: 3, emailVerified: true, hasPassword: true };
    }
    if (path === 'account.ledger') return pages.shift();
    throw new Error(`unexpected query ${path}`);
  });
  const page = await renderPage(<LedgerScreen />, {
    path: '/account/ledger',
    client,
    token: 'tok-1',
  });
  const asked = () =>
    client.query.mock.calls.filter(([path]) => path === 'account.ledger').map(([, i]) => i);
  return { page, asked };
}

const rows = () => document.querySelectorAll('[data-ledger-entry]');
const row = (id: number) => document.querySelector(`[data-ledger-entry="${id}"]`) as HTMLElement;

describe('formatDelta', () => {
  it.each([
    [0, '+$0.00'],
    [5, '+$5.00'],
    [-5, '-$5.00'],
    [-0.5, '-$0.50'],
    [12.3456, '+$12.35'],
  ])('%s → %s', (delta, text) => {
    expect(formatDelta(delta)).toBe(text);
  });
});

describe('the ledger page', () => {
  it('shows each entry: label or raw type, time and memo, signed amount in colour, balance', async () => {
    await openLedger([
      {
        items: [
          entry(1, { type: 'adjust', delta: 0, balanceAfter: 20, memo: null }),
          entry(2, { type: 'purchase', delta: -7.5, balanceAfter: 12.5, memo: 'Order LM1' }),
          entry(3, { type: 'bonus', delta: 3, balanceAfter: 15.5 }),
        ],
      },
    ]);
    await screen.findByText(T.ledgerType_adjust);
    const when = formatOrderTime(AT, 'en');

    const zero = within(row(1));
    expect(zero.getByText(when)).toBeTruthy();
    expect(zero.getByText('+$0.00').className).toMatch(/emerald/);
    expect(zero.getByText('$20.00')).toBeTruthy();

    const spent = within(row(2));
    expect(spent.getByText(T.ledgerType_purchase)).toBeTruthy();
    expect(spent.getByText(`${when} · Order LM1`)).toBeTruthy();
    expect(spent.getByText('-$7.50').className).toMatch(/red/);
    expect(spent.getByText('$12.50')).toBeTruthy();

    expect(within(row(3)).getByText('bonus')).toBeTruthy();
    // The last page had no cursor: nothing more to load.
    expect(screen.queryByRole('button', { name: T.loadMore })).toBeNull();
  });

  it('placeholder rows while the first page loads, then the empty text', async () => {
    const first = deferred<Page>();
    await openLedger([first.promise]);
    expect(await screen.findAllByTestId('ledger-placeholder')).toHaveLength(3);
    await act(async () => first.resolve({ items: [], nextCursor: null }));
    expect(await screen.findByText(T.ledgerEmpty)).toBeTruthy();
    expect(screen.queryByTestId('ledger-placeholder')).toBeNull();
  });

  it('"Load more" asks for the next page with the last cursor, until there is none', async () => {
    const second = deferred<Page>();
    const { asked } = await openLedger([
      { items: [entry(1), entry(2)], nextCursor: 'c-2' },
      second.promise,
      { items: [entry(9)], nextCursor: null },
    ]);
    await screen.findByText('$10.00', { selector: '[data-ledger-entry="1"] *' });
    expect(asked()).toEqual([{ sessionToken: 'tok-1', limit: 20 }]);
    expect(asked()[0]).not.toHaveProperty('cursor');

    const more = screen.getByRole('button', { name: T.loadMore });
    fireEvent.click(more);
    await waitFor(() => expect(more.getAttribute('aria-busy')).toBe('true'));
    // A second press while the page is on its way asks nothing more.
    fireEvent.click(more);
    await act(async () => second.resolve({ items: [entry(3), entry(4)], nextCursor: 'c-3' }));
    await waitFor(() => expect(rows()).toHaveLength(4));

    fireEvent.click(screen.getByRole('button', { name: T.loadMore }));
    await screen.findByText('$10.00', { selector: '[data-ledger-entry="9"] *' });
    expect(asked()).toEqual([
      { sessionToken: 'tok-1', limit: 20 },
      { sessionToken: 'tok-1', limit: 20, cursor: 'c-2' },
      { sessionToken: 'tok-1', limit: 20, cursor: 'c-3' },
    ]);
    expect([...rows()].map((li) => li.getAttribute('data-ledger-entry'))).toEqual([
      '1',
      '2',
      '3',
      '4',
      '9',
    ]);
    expect(screen.queryByRole('button', { name: T.loadMore })).toBeNull();
  });
});
