/**
 * Every address of the page, in one place: the route table declares them, the chrome's rules
 * match against them and the screens link to them. Patterns with a `:parameter` are for the
 * route table; screens build those addresses with `productPath` below and the builders in
 * pathBuilders.ts.
 */

const ORDERS = '/orders';
const ACCOUNT = '/account';

export const PATHS = {
  home: '/',
  categories: '/categories',
  /** Section of the single-category pages; `category` is its route pattern. */
  categorySection: '/category',
  category: '/category/:slug',
  orders: ORDERS,
  /** Section of the product pages reached from the catalogue; `product` is its pattern. */
  productSection: `${ORDERS}/buy`,
  product: `${ORDERS}/buy/:id`,
  /** The short product address that category pages and shared links use. */
  productShortSection: '/buy',
  productShort: '/buy/:id',
  orderSearch: `${ORDERS}/search`,
  orderDetail: `${ORDERS}/detail`,
  account: ACCOUNT,
  recharge: `${ACCOUNT}/recharge`,
  ledger: `${ACCOUNT}/ledger`,
  security: `${ACCOUNT}/security`,
  /** The old top-level recharge address, still answered with a redirect. */
  legacyRecharge: '/recharge',
  download: '/download',
  login: '/login',
  admin: '/admin',
} as const;

export type AppPath = (typeof PATHS)[keyof typeof PATHS];

/** The product page under the orders section (the catalogue's own links). */
export function productPath(id: string): string {
  return `${PATHS.productSection}/${encodeURIComponent(id)}`;
}
