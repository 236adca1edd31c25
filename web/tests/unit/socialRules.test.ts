import { describe, expect, it } from 'vitest';
import type { ProductType, ProductVariant } from '../../core/rpc/contract/unifiedProducts';
import { createIntentKeys } from '../../shop/payment/intentKeys';
import { purchaseIntent } from '../../shop/product/social/balancePurchase';
import {
  checkBalancePurchase,
  checkOrderCreation,
  clampPage,
  dollarTotal,
  formatDisplayPrice,
  isSupplierUnavailable,
  pageCount,
  quantityForTotals,
  submitLabelKey,
  variantLabel,
  type SocialDraft,
} from '../../shop/product/social/socialRules';

const type = (minOrderQty?: number, orderStep?: number): ProductType => ({
  subcategory: 'aged',
  labelZh: '老号',
  labelEn: 'Aged',
  sellPrice: 1.5,
  stock: 100,
  minOrderQty,
  orderStep,
  variants: [],
});
const variant = (change: Partial<ProductVariant> = {}): ProductVariant => ({
  externalId: 7,
  labelZh: '美国',
  labelEn: 'US',
  stock: 30,
  ...change,
});

describe('quantity rules and totals', () => {
  // [min, step, text, orderable max, creation problem, balance problem, units priced, $ total]
  it.each<[number, number, string, number | null, string | null, string | null, number, number]>([
    [10, 5, '10', null, null, null, 10, 15],
    [10, 5, '15', null, null, null, 15, 22.5],
    [10, 5, '20', null, null, null, 20, 30],
    [10, 5, '12', null, 'errorMinOrder', 'errorMinOrder', 12, 18],
    [10, 5, '5', null, 'errorMinOrder', 'errorMinOrder', 10, 15],
    [10, 5, '010', null, 'errorMinOrder', 'errorMinOrder', 10, 15],
    [10, 5, '', null, 'errorMinOrder', 'errorMinOrder', 10, 15],
    [1, 1, '1', null, null, null, 1, 1.5],
    [1, 1, '29', null, null, null, 29, 43.5],
    [1, 1, '0', null, 'errorInvalidQuantity', 'errorInvalidQuantity', 1, 1.5],
    [1, 1, '2.5', null, 'errorInvalidQuantity', 'errorInvalidQuantity', 2, 3],
    [1, 1, 'abc', null, 'errorInvalidQuantity', 'errorInvalidQuantity', 1, 1.5],
    // Above the stock of 30 both paths refuse.
    [1, 1, '31', null, 'errorOutOfStock', 'errorOutOfStock', 31, 46.5],
    // The orderable maximum limits orders by WeChat Pay or crypto, but not the balance.
    [1, 1, '3', 2, 'errorOutOfStock', null, 3, 4.5],
    [1, 1, '2', 2, null, null, 2, 3],
    // A minimum above 1 with no step steps by one.
    [3, 1, '4', null, null, null, 4, 6],
  ])(
    'min %i step %i, "%s" (orderable %s)',
    (min, step, text, max, creation, balance, units, total) => {
      const draft: SocialDraft = {
        type: type(min, step),
        variant: variant({ maxOrderableQty: max }),
        signedIn: true,
        email: '',
        quantityText: text,
      };
      expect(checkOrderCreation(draft)?.key ?? null).toBe(creation);
      expect(checkBalancePurchase(draft)?.key ?? null).toBe(balance);
      expect(quantityForTotals(text, min)).toBe(units);
      expect(dollarTotal(1.5, quantityForTotals(text, min))).toBe(total);
    },
  );

  it('names the minimum and step in the bundle message', () => {
    const draft = { type: type(10, 5), variant: variant(), signedIn: true, email: '' };
    expect(checkOrderCreation({ ...draft, quantityText: '11' })).toEqual({
      key: 'errorMinOrder',
      values: { min: 10, step: 5 },
    });
  });

  it.each<[string, Partial<SocialDraft>, string]>([
    ['no variant', { variant: undefined, quantityText: 'x' }, 'errorSelectVariant'],
    ['signed out without e-mail', { signedIn: false, quantityText: 'x' }, 'errorInvalidEmail'],
    [
      'a partner shortage before a bad quantity',
      { variant: variant({ sourcingMode: 'direct', maxOrderableQty: 0 }), quantityText: 'x' },
      'errorSupplierUnavailable',
    ],
  ])('order creation: %s comes first', (_name, change, key) => {
    const draft: SocialDraft = {
      type: type(),
      variant: variant(),
      signedIn: true,
      email: '',
      quantityText: '1',
      ...change,
    };
    expect(checkOrderCreation(draft)?.key).toBe(key);
  });

  it('does not ask a balance purchase for an e-mail', () => {
    const draft = { type: type(), variant: variant(), signedIn: false, email: '' };
    expect(checkBalancePurchase({ ...draft, quantityText: '1' })).toBeNull();
  });

  it.each<[string, number, string]>([
    ['balance', 9, '$9.00'],
    ['crypto', 2.456, '$2.46'],
    ['微信', 9, '¥63.00'],
    ['支付宝', 1.235, '¥8.65'],
  ])('shows %s prices as the buyer pays them', (method, dollars, text) => {
    expect(formatDisplayPrice(dollars, method, 7)).toBe(text);
  });
});

describe('variants', () => {
  it.each<[Partial<ProductVariant>, boolean, string]>([
    [{ sourcingMode: 'direct', stock: 5, maxOrderableQty: 0 }, true, 'supplierUnavailable'],
    [{ sourcingMode: 'direct', stock: 5 }, false, 'submit'],
    [{ sourcingMode: 'pool', stock: 5, maxOrderableQty: 0 }, false, 'submit'],
    [{ sourcingMode: 'direct', stock: 0, maxOrderableQty: 0 }, false, 'common.soldOut'],
  ])('%j: partner shortage %s, label %s', (change, short, label) => {
    expect(isSupplierUnavailable(variant(change))).toBe(short);
    expect(submitLabelKey(variant(change))).toBe(label);
  });

  it.each<[string, Partial<ProductVariant>, string]>([
    ['zh', {}, '美国'],
    ['en', {}, 'US'],
    ['ja', { labelJa: '米国' }, '米国'],
    ['ja', {}, 'US'],
    ['ko', {}, 'US'],
  ])('labels in %s %j', (locale, change, label) => {
    expect(variantLabel(locale, variant(change))).toBe(label);
  });

  it.each<[number, number, number, number]>([
    [0, 0, 1, 0],
    [5, 0, 1, 0],
    [6, 1, 2, 1],
    [11, 9, 3, 2],
    [4, -1, 1, 0],
  ])('%i variants, page %i: %i pages, shows page %i', (count, page, pages, shown) => {
    expect(pageCount(count)).toBe(pages);
    expect(clampPage(page, count)).toBe(shown);
  });
});

describe('idempotency keys', () => {
  const order = {
    productId: 5,
    num: 2,
    subcategory: 'aged',
    variantExternalId: 'v1',
    locale: 'en',
  };

  it('keeps one key per intent and draws a new one when the intent changes', () => {
    let drawn = 0;
    const keys = createIntentKeys(() => `k${++drawn}`);
    const first = keys.keyFor(purchaseIntent(order, ''));
    expect(keys.keyFor(purchaseIntent({ ...order }, ''))).toBe(first);
    for (const changed of [
      purchaseIntent({ ...order, locale: 'zh' }, ''),
      purchaseIntent({ ...order, num: 3 }, ''),
      purchaseIntent({ ...order, variantExternalId: 'v2' }, ''),
      purchaseIntent({ ...order, productId: 6 }, ''),
      purchaseIntent(order, 'buyer@example.com'),
    ]) {
      expect(keys.keyFor(changed)).not.toBe(first);
    }
    keys.forget();
    expect(keys.keyFor(purchaseIntent(order, 'buyer@example.com'))).toBe('k7');
  });
});
