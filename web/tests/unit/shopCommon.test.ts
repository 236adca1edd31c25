import { describe, expect, it } from 'vitest';
import { rollingValue } from '../../shop/common/AnimatedNumber';
import { AURORA_PALETTE, createGlows, stepGlow, type Glow } from '../../shop/common/aurora';
import {
  DEFAULT_RATE,
  dollarsToYuan,
  formatCataloguePrice,
  rateOrDefault,
} from '../../shop/common/money';
import { PRODUCT_ICON_NAMES, resolveProductIcon } from '../../core/ui/logo/productIcons';

describe('catalogue prices', () => {
  it.each<[number, string, number | null | undefined, string]>([
    [2, 'zh', undefined, '¥13.40'],
    [2, 'zh', null, '¥13.40'],
    [2, 'zh', 7.1, '¥14.20'],
    [1.99, 'zh', undefined, '¥13.33'],
    [3.33, 'zh', 7.1, '¥23.64'],
    [0, 'zh', 7.1, '¥0.00'],
    [2, 'en', 7.1, '$2.00'],
    [0.5, 'ja', undefined, '$0.50'],
    [19.9, 'ko', 6.9, '$19.90'],
  ])('%d dollars in %s at rate %s → %s', (dollars, locale, rate, shown) => {
    expect(formatCataloguePrice(dollars, locale, rate)).toBe(shown);
  });

  it.each<[number | null | undefined, number]>([
    [undefined, DEFAULT_RATE],
    [0, DEFAULT_RATE],
    [-3, DEFAULT_RATE],
    [Number.NaN, DEFAULT_RATE],
    [7.25, 7.25],
  ])('rate %s converts at %d', (rate, used) => {
    expect(rateOrDefault(rate)).toBe(used);
  });

  it('rounds yuan to the fen', () => {
    expect(DEFAULT_RATE).toBe(6.7);
    expect(dollarsToYuan(1.99, undefined)).toBe(13.33);
    expect(dollarsToYuan(1, 7.125)).toBe(7.13);
  });
});

describe('resolveProductIcon', () => {
  it.each<[string, string | undefined, string | undefined, string]>([
    ['爱奇艺会员兑换码', undefined, undefined, 'iqiyi'],
    ['腾讯视频会员兑换码', undefined, undefined, 'tencent-video'],
    ['网易云音乐会员兑换码', undefined, undefined, 'netease-music'],
    ['百度网盘会员兑换码', undefined, undefined, 'baidu-pan'],
    ['知乎盐选会员兑换码', 'telegram', undefined, 'zhihu'],
    ['爱奇艺会员兑换码 年卡', undefined, undefined, 'user-circle'],
    ['Aged account', 'telegram', 'Aged', 'telegram'],
    ['Telegram 老号', 'gmail', undefined, 'gmail'],
    ['Any', 'odnoklassniki', undefined, 'odnoklassniki'],
    ['Any', 'games', 'Discord', 'discord'],
    ['Any', 'games', 'Steam', 'steam'],
    ['Any', 'games', 'Xbox', 'gamepad'],
    ['ChatGPT Plus', 'other-accounts', 'AI accounts', 'robot'],
    ['Any', 'other-accounts', 'Marketplace', 'store'],
    ['Any', 'other-accounts', 'Twitch', 'twitch'],
    ['Twitter 号', 'other-accounts', undefined, 'user-circle'],
    ['Any', 'other-emails', 'Outlook', 'envelope'],
    ['电报 老号', 'unknown', undefined, 'telegram'],
    ['推特 Twitter Telegram', undefined, undefined, 'telegram'],
    ['抖音 号', undefined, undefined, 'tiktok'],
    ['脸书 号', undefined, undefined, 'facebook'],
    ['LinkedIn premium', undefined, undefined, 'linkedin'],
    ['OpenAI API key', undefined, undefined, 'chatgpt'],
    ['Outlook 邮箱', undefined, undefined, 'microsoft'],
    ['iCloud 账号', undefined, undefined, 'apple'],
    ['Steam Discord bundle', undefined, undefined, 'discord'],
    ['YouTube premium', undefined, undefined, 'user-circle'],
    ['', undefined, undefined, 'user-circle'],
    ['constructor', 'toString', 'valueOf', 'user-circle'],
  ])('%j in %s / %s → %s', (title, category, subcategory, icon) => {
    expect(resolveProductIcon(title, category, subcategory)).toBe(icon);
  });

  it('names only icons the set draws, or the generic person', () => {
    expect(PRODUCT_ICON_NAMES).toHaveLength(28);
    expect(new Set(PRODUCT_ICON_NAMES).size).toBe(28);
  });
});

describe('rolling numbers', () => {
  it.each<[number, number, number, number, number]>([
    [0, 10, 0, 600, 0],
    [0, 10, 300, 600, 8.75],
    [10, 20, 150, 600, 10 + 10 * (1 - 0.75 ** 3)],
    [0, 10, 600, 600, 10],
    [0, 10, 900, 600, 10],
    [5, 1, 0, 0, 1],
  ])('%d → %d at %i of %i ms is %d', (from, to, elapsed, duration, value) => {
    expect(rollingValue(from, to, elapsed, duration)).toBeCloseTo(value, 10);
  });
});

describe('aurora glows', () => {
  const glow = (x: number, vx: number): Glow => ({
    x,
    y: 0.5,
    vx,
    vy: 0,
    radius: 100,
    color: '#000000',
    opacity: 0.3,
  });

  it.each<[string, number, number, number]>([
    ['drifts', 0.5, 0.0003, 0.5003],
    ['re-enters on the left past 125 %', 1.2499, 0.0003, -0.25],
    ['re-enters on the right past −25 %', -0.2499, -0.0003, 1.25],
    ['stays while still inside the margin', 1.2496, 0.0003, 1.2499],
  ])('%s', (_name, x, vx, after) => {
    const g = glow(x, vx);
    stepGlow(g);
    expect(g.x).toBeCloseTo(after, 10);
  });

  it('makes six glows in range, cycling the palette', () => {
    for (const random of [() => 0, () => 0.999999]) {
      const glows = createGlows(0.5, random);
      expect(glows).toHaveLength(6);
      for (const g of glows) {
        expect(g.radius).toBeGreaterThanOrEqual(100);
        expect(g.radius).toBeLessThanOrEqual(220);
        expect(Math.abs(g.vx)).toBeLessThanOrEqual(0.0003);
        expect(g.opacity).toBeGreaterThanOrEqual(0.3 * 0.5);
        expect(g.opacity).toBeLessThanOrEqual(0.46 * 0.5);
      }
      expect(glows.map((g) => g.color)).toEqual([...AURORA_PALETTE, AURORA_PALETTE[0]]);
    }
  });
});
