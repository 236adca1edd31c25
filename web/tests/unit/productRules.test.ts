import { describe, expect, it } from 'vitest';
import {
  checkStandardOrder,
  formatYuan,
  yuanTotal,
  type StandardOrderDraft,
} from '../../shop/product/orderRules';
import { parseProductKey, type ProductKey } from '../../shop/product/parseProductKey';

const shop = (id: number): ProductKey => ({ kind: 'shop', id });
const partner = (id: number): ProductKey => ({ kind: 'partner', id });
const notFound: ProductKey = { kind: 'notFound' };

describe('parseProductKey', () => {
  it.each<[string, ProductKey]>([
    ['d-12', shop(12)],
    ['12', shop(12)],
    ['d-12x', shop(12)],
    ['d- 12', shop(12)],
    ['d-+12', shop(12)],
    ['d--3', shop(-3)],
    ['d-007', shop(7)],
    ['-3', shop(-3)],
    ['0', shop(0)],
    ['a-7', partner(7)],
    ['a-7abc', partner(7)],
    ['a-', notFound],
    ['d-', notFound],
    ['d-x12', notFound],
    ['a-.5', notFound],
    ['012', notFound],
    ['+12', notFound],
    ['12.0', notFound],
    [' 12', notFound],
    ['12 ', notFound],
    ['x-12', notFound],
    ['D-12', notFound],
    ['', notFound],
    ['99999999999999999999', notFound],
  ])('%j → %j', (key, expected) => {
    expect(parseProductKey(key)).toEqual(expected);
  });
});

describe('standard order checks', () => {
  const ok: StandardOrderDraft = {
    signedIn: false,
    email: 'buyer@example.com',
    payment: '微信',
    quantityText: '1',
    stock: 50,
  };

  it.each<[string, Partial<StandardOrderDraft>, string | null]>([
    ['a complete order', {}, null],
    ['20 within stock', { quantityText: '20' }, null],
    ['signed in with nothing typed', { signedIn: true, email: '' }, null],
    ['empty e-mail', { email: '' }, 'errorInvalidEmail'],
    ['e-mail without a dot in the domain', { email: 'a@localhost' }, 'errorInvalidEmail'],
    ['six-letter ending', { email: 'a@example.abcdef' }, 'errorInvalidEmail'],
    ['e-mail checked before the method', { email: 'x', payment: '支付宝' }, 'errorInvalidEmail'],
    ['Alipay', { payment: '支付宝' }, 'paymentComingSoon'],
    [
      'method checked before quantity',
      { payment: '支付宝', quantityText: '0' },
      'paymentComingSoon',
    ],
    ['21 within stock', { quantityText: '21' }, 'errorInvalidQuantity'],
    ['3 with stock 2', { quantityText: '3', stock: 2 }, 'errorOutOfStock'],
    ['25 with stock 22', { quantityText: '25', stock: 22 }, 'errorOutOfStock'],
    ['any quantity at stock 0', { quantityText: '1', stock: 0 }, 'errorOutOfStock'],
    ['empty quantity', { quantityText: '' }, 'errorInvalidQuantity'],
    ['zero', { quantityText: '0' }, 'errorInvalidQuantity'],
    ['negative', { quantityText: '-2' }, 'errorInvalidQuantity'],
    ['leading zero', { quantityText: '05' }, 'errorInvalidQuantity'],
    ['fraction', { quantityText: '1.5' }, 'errorInvalidQuantity'],
    ['trailing text', { quantityText: '2x' }, 'errorInvalidQuantity'],
  ])('%s → %s', (_name, change, expected) => {
    const problem = checkStandardOrder({ ...ok, ...change });
    expect(problem?.key ?? null).toBe(expected);
    if (problem) expect(problem.tone).toBe(expected === 'paymentComingSoon' ? 'neutral' : 'error');
  });
});

describe('yuan totals', () => {
  it.each<[number, string, number, string]>([
    [15, '2', 30, '¥30'],
    [12.5, '1', 12.5, '¥12.5'],
    [0.1, '3', 0.3, '¥0.3'],
    [3.333, '3', 10, '¥10'],
    [1.25, '3', 3.75, '¥3.75'],
    [9.9, '', 9.9, '¥9.9'],
    [9.9, '0', 9.9, '¥9.9'],
    [9.9, '-4', 9.9, '¥9.9'],
    [9.9, 'abc', 9.9, '¥9.9'],
    [2, '3 units', 6, '¥6'],
  ])('price %d × %j → %d (%s)', (price, quantity, total, shown) => {
    expect(yuanTotal(price, quantity)).toBe(total);
    expect(formatYuan(yuanTotal(price, quantity))).toBe(shown);
  });
});
