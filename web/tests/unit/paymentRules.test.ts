import { describe, expect, it } from 'vitest';
import type { PayOption } from '../../core/rpc/contract/nowpayments';
import { buildCryptoPaymentUri, cryptoQrText, toWei } from '../../shop/payment/cryptoUri';
import {
  groupPayOptions,
  isPayOptionDisabled,
  payOptionMinimumText,
} from '../../shop/payment/payOptions';
import { isPayLink, isWebAddress } from '../../shop/payment/safeAddress';

const A = '0xAbC123';

describe('buildCryptoPaymentUri', () => {
  it.each<[string, string, string | undefined, string]>([
    ['eth', A, '0.5', `ethereum:${A}?value=5${'0'.repeat(17)}`],
    ['ETH', A, '1', `ethereum:${A}?value=1${'0'.repeat(18)}`],
    ['bnb', A, '2', `ethereum:${A}@56?value=2${'0'.repeat(18)}`],
    ['bnbbsc', A, '0.000000000000000001', `ethereum:${A}@56?value=1`],
    ['matic', A, '3.', `ethereum:${A}@137?value=3${'0'.repeat(18)}`],
    ['pol', A, '0.1234567890123456789', `ethereum:${A}@137?value=123456789012345678`],
    ['avax', A, '0', `ethereum:${A}@43114?value=0`],
    ['ftm', A, '1.5', `ethereum:${A}@250?value=15${'0'.repeat(17)}`],
    ['cro', A, '007', `ethereum:${A}@25?value=7${'0'.repeat(18)}`],
    ['eth', A, '1e-7', A],
    ['eth', A, '-1', A],
    ['eth', A, '.5', A],
    ['btc', 'bc1q', '0.001', 'bitcoin:bc1q?amount=0.001'],
    ['Bitcoin', 'bc1q', '1', 'bitcoin:bc1q?amount=1'],
    ['ltc', 'Lx', '2', 'litecoin:Lx?amount=2'],
    ['bch', 'qq', '2', 'bitcoincash:qq?amount=2'],
    ['doge', 'D9', '10', 'dogecoin:D9?amount=10'],
    ['dash', 'Xd', '1', 'dash:Xd?amount=1'],
    ['zec', 't1', '1', 'zcash:t1?amount=1'],
    ['sol', 'So1', '0.2', 'solana:So1?amount=0.2'],
    ['usdttrc20', 'TXyz', '15.5', 'TXyz'],
    ['usdcerc20', A, '15.5', A],
    ['btc', 'bc1q', undefined, 'bc1q'],
    ['eth', A, '', A],
  ])('%s %s %s → %s', (currency, address, amount, expected) => {
    expect(buildCryptoPaymentUri(currency, address, amount)).toBe(expected);
  });

  it('keeps exactly 18 fraction digits, cutting longer ones', () => {
    expect(toWei('0.1234567890123456789')).toBe('123456789012345678');
    expect(toWei('0000.000')).toBe('0');
  });
});

describe('crypto QR text', () => {
  const info = { currency: 'eth', address: A, amount: 0.5, remainingSeconds: 60 };
  it.each<[string, Partial<typeof info>, string | null]>([
    ['plain details', {}, `ethereum:${A}?value=5${'0'.repeat(17)}`],
    ['no amount yet', { amount: 0 }, A],
    ['an amount JavaScript prints in exponent form', { amount: 1e-7 }, A],
    ['an address with a query in it', { address: `${A}?value=1` }, null],
    ['an address with spaces', { address: 'T x' }, null],
  ])('%s', (_name, change, expected) => {
    expect(cryptoQrText({ ...info, ...change })).toBe(expected);
  });
});

const option = (value: string, network = ''): PayOption => ({
  value,
  label: value.toUpperCase(),
  network,
  minUsd: 1,
});

describe('groupPayOptions', () => {
  const keys = (options: PayOption[]) =>
    groupPayOptions(options).map((group) => [group.key, group.options.map((o) => o.value)]);

  it.each<[string, PayOption[], Array<[string, string[]]>]>([
    [
      'networks and a code-only option sort by group order',
      [option('usdterc20'), option('usdtbsc', 'bsc'), option('usdttrc20', 'TRC20')],
      [
        ['tron', ['usdttrc20']],
        ['ethereum', ['usdterc20']],
        ['bsc', ['usdtbsc']],
      ],
    ],
    [
      'aliases with blanks and capitals',
      [option('x1', ' Polygon '), option('x2', 'BTC'), option('x3', 'sol'), option('x4', 'ltc')],
      [
        ['solana', ['x3']],
        ['bitcoin', ['x2']],
        ['litecoin', ['x4']],
        ['polygon', ['x1']],
      ],
    ],
    [
      'token suffixes win over coin names inside the code',
      [option('ethtrc20'), option('usdtmatic'), option('bnbbsc'), option('solusdc')],
      [
        ['tron', ['ethtrc20']],
        ['bsc', ['bnbbsc']],
        ['solana', ['solusdc']],
        ['polygon', ['usdtmatic']],
      ],
    ],
    [
      'unknown networks come last, in the order met, keyed by network or code',
      [option('xmr'), option('ton', 'TON'), option('btc'), option('ton2', 'TON')],
      [
        ['bitcoin', ['btc']],
        ['xmr', ['xmr']],
        ['TON', ['ton', 'ton2']],
      ],
    ],
    ['an empty list', [], []],
  ])('%s', (_name, options, expected) => {
    expect(keys(options)).toEqual(expected);
  });

  it('titles known groups by network and unknown ones by their key in capitals', () => {
    const groups = groupPayOptions([option('usdttrc20'), option('xmr'), option('ton', 'Ton')]);
    expect(groups.map((g) => [g.titleZh, g.titleEn, g.order])).toEqual([
      ['Tron · TRC20', 'Tron · TRC20', 1],
      ['XMR', 'XMR', 90],
      ['TON', 'TON', 90],
    ]);
  });
});

describe('option availability', () => {
  it.each<[number, number, boolean, string]>([
    [10, 9.99, true, '≥$10'],
    [10, 10, false, '≥$10'],
    [2.01, 5, false, '≥$3'],
  ])('minimum %s, total %s → disabled %s, shown %s', (minUsd, total, disabled, text) => {
    const entry = { ...option('usdttrc20'), minUsd };
    expect(isPayOptionDisabled(entry, total)).toBe(disabled);
    expect(payOptionMinimumText(entry)).toBe(text);
  });
});

describe('addresses the payment step may open or encode', () => {
  it.each<[string | null | undefined, boolean, boolean]>([
    ['https://pay.example/qr/1.svg', true, true],
    ['http://127.0.0.1:8787/api/orders/wx-qr/AB.svg', true, true],
    ['weixin://wxpay/bizpayurl?pr=AB12', false, true],
    ['javascript:alert(1)', false, false],
    ['data:text/html,<b>x</b>', false, false],
    ['file:///etc/passwd', false, false],
    [' weixin://wxpay', false, false],
    ['https://pay.example/a b', false, false],
    ['', false, false],
    [null, false, false],
  ])('%s → web %s, pay link %s', (text, web, pay) => {
    expect(isWebAddress(text)).toBe(web);
    expect(isPayLink(text)).toBe(pay);
  });
});
