import { PATHS } from '../nav/paths';

/**
 * Route rules of the window chrome, kept free of React so they read as tables: which entry is
 * active, how wide the desktop sidebar is, what the mobile header says.
 */

/** Chinese labels for Chinese, English for every other language. */
export function pickLabel(locale: string, zh: string, en: string): string {
  return locale === 'zh' ? zh : en;
}

/** Matches `path` against `prefix` whole segments at a time: a section covers its pages. */
export function matchesPrefix(path: string, prefix: string): boolean {
  return path === prefix || path.startsWith(`${prefix}/`);
}

/** Console routes live under the console's own section. */
export function isConsolePath(path: string): boolean {
  return matchesPrefix(path, PATHS.admin);
}

/** Where the administrator's account menu replaces the customer's. */
export function isAdminMenuPath(path: string): boolean {
  return path.startsWith(PATHS.admin) || path.startsWith(PATHS.login);
}

/**
 * An entry is active on its own target and below it, and on any of its extra prefixes; the home
 * entry only on `/` itself, or it would be active everywhere.
 */
export function isActivePath(path: string, target: string, also: readonly string[] = []): boolean {
  if (target === PATHS.home) return path === PATHS.home;
  return [target, ...also].some((prefix) => matchesPrefix(path, prefix));
}

export type SidebarKey = 'home' | 'orders' | 'recharge' | 'support';

export interface SidebarEntry {
  key: SidebarKey;
  label: string;
  /** null: not a route; the entry toggles the support chat instead. */
  target: string | null;
}

export const SIDEBAR_ENTRIES: readonly SidebarEntry[] = [
  { key: 'home', label: 'appTabs.home', target: PATHS.home },
  { key: 'orders', label: 'appTabs.orders', target: PATHS.orderSearch },
  { key: 'recharge', label: 'appTabs.recharge', target: PATHS.recharge },
  { key: 'support', label: 'appTabs.support', target: null },
];

export type TabKey = 'home' | 'categories' | 'orders' | 'account';

export interface TabEntry {
  key: TabKey;
  label: string;
  target: string;
  also: readonly string[];
}

export const TAB_ENTRIES: readonly TabEntry[] = [
  { key: 'home', label: 'appTabs.home', target: PATHS.home, also: [] },
  {
    key: 'categories',
    label: 'appTabs.categories',
    target: PATHS.categories,
    also: [PATHS.categorySection],
  },
  {
    key: 'orders',
    label: 'appTabs.orders',
    target: PATHS.orderSearch,
    also: [PATHS.orderDetail],
  },
  { key: 'account', label: 'appTabs.account', target: PATHS.account, also: [] },
];

export const SIDEBAR_WIDTH = 180;
export const SIDEBAR_COLLAPSED_WIDTH = 56;

/** Sidebar width in pixels; none at all in the console until an administrator has signed in. */
export function sidebarWidth(path: string, adminSignedIn: boolean, collapsed: boolean): number {
  if (isConsolePath(path) && !adminSignedIn) return 0;
  return collapsed ? SIDEBAR_COLLAPSED_WIDTH : SIDEBAR_WIDTH;
}

/** What the mobile header shows: a text of namespace `appHeader`, the product, or the brand. */
export type HeaderTitle = { key: string } | { product: true } | { brand: true };

const HEADER_TITLES: readonly [test: (path: string) => boolean, title: HeaderTitle][] = [
  [(p) => p === PATHS.account, { key: 'account' }],
  [(p) => matchesPrefix(p, PATHS.recharge), { key: 'recharge' }],
  [(p) => matchesPrefix(p, PATHS.ledger), { key: 'ledger' }],
  [(p) => matchesPrefix(p, PATHS.security), { key: 'security' }],
  [
    (p) => matchesPrefix(p, PATHS.categories) || matchesPrefix(p, PATHS.categorySection),
    { key: 'categories' },
  ],
  [(p) => matchesPrefix(p, PATHS.productSection), { product: true }],
  [(p) => matchesPrefix(p, PATHS.orderDetail), { key: 'orderDetail' }],
  [(p) => matchesPrefix(p, PATHS.orders), { key: 'orders' }],
  [(p) => matchesPrefix(p, PATHS.download), { key: 'download' }],
  [(p) => matchesPrefix(p, PATHS.login), { key: 'login' }],
];

/** The first rule that matches wins; anything unknown shows the brand. */
export function headerTitleFor(path: string): HeaderTitle {
  return HEADER_TITLES.find(([test]) => test(path))?.[1] ?? { brand: true };
}

/** Resolves a header title to text; a product page without a loaded title says `buy`. */
export function headerTitleText(
  title: HeaderTitle,
  productTitle: string | null,
  text: (key: string) => string,
  brand: string,
): string {
  if ('key' in title) return text(title.key);
  if ('product' in title) return productTitle ?? text('buy');
  return brand;
}

// The roots of the tab bar's sections: nothing to go back to from there.
const HEADER_ROOTS: readonly string[] = [PATHS.categories, PATHS.orderSearch, PATHS.account];

export function headerHasBack(path: string): boolean {
  return !HEADER_ROOTS.includes(path);
}

/** The mobile header stays away from the home screen and the console. */
export function headerShown(path: string): boolean {
  return path !== PATHS.home && !isConsolePath(path);
}
