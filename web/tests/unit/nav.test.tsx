import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { LocaleProvider, useLocale, type TableLoaders } from '../../core/i18n/LocaleProvider';
import {
  LocaleLink,
  hrefToString,
  isExternalHref,
  splitLocalePrefix,
  useAppRouter,
  useRoutePath,
  type Href,
} from '../../core/nav';

const table = { default: {} };
const loaders: TableLoaders = {
  zh: async () => table,
  en: async () => table,
  ja: async () => table,
  ko: async () => table,
};
const builtin = { zh: {}, en: {} };

function Where() {
  const location = useLocation();
  const { locale } = useLocale();
  return (
    <output data-locale={locale}>
      {location.pathname}
      {location.search}
    </output>
  );
}

function wrap(start = '/') {
  return ({ children }: { children: ReactNode }) => (
    <LocaleProvider loaders={loaders} builtin={builtin}>
      <MemoryRouter initialEntries={[start]}>
        {children}
        <Where />
      </MemoryRouter>
    </LocaleProvider>
  );
}

describe('href rules', () => {
  it.each<[string, string | null, string]>([
    ['/en/orders/search', 'en', '/orders/search'],
    ['/en', 'en', '/'],
    ['/ko/', 'ko', '/'],
    ['/zh/orders/detail?order_id=1', 'zh', '/orders/detail?order_id=1'],
    ['/english', null, '/english'],
    ['/fr/orders', null, '/fr/orders'],
    ['/orders/en', null, '/orders/en'],
    ['/', null, '/'],
  ])('splitLocalePrefix(%j) → %j %j', (path, locale, rest) => {
    expect(splitLocalePrefix(path)).toEqual({ locale, path: rest });
  });

  it.each<[Href, string]>([
    ['/orders/search', '/orders/search'],
    [
      { pathname: '/orders/detail', query: { order_id: 'A 1&2', email: null, n: 3 } },
      '/orders/detail?order_id=A+1%262&n=3',
    ],
    [{ pathname: '/account', hash: 'top' }, '/account#top'],
    [{ pathname: '/account', query: { x: undefined }, hash: '#top' }, '/account#top'],
  ])('hrefToString(%j) → %s', (href, text) => {
    expect(hrefToString(href)).toBe(text);
  });

  it.each<[string, boolean]>([
    ['https://example.com', true],
    ['mailto:help@example.com', true],
    ['WeiXin://pay', true],
    ['//cdn.example.com/x', true],
    ['/orders', false],
    ['orders/search', false],
    ['1http:', false],
  ])('isExternalHref(%j) → %s', (href, external) => {
    expect(isExternalHref(href)).toBe(external);
  });
});

describe('LocaleLink', () => {
  it('follows a prefixed link and switches the language on a plain left click', async () => {
    render(<LocaleLink href="/en/orders/search">go</LocaleLink>, { wrapper: wrap() });
    const link = await screen.findByRole('link');
    expect(link.getAttribute('href')).toBe('/orders/search');
    act(() => link.click());
    const where = screen.getByRole('status');
    await waitFor(() => expect(where.dataset.locale).toBe('en'));
    expect(where.textContent).toBe('/orders/search');
    expect(localStorage.getItem('lumora:locale')).toBe('en');
  });

  it('leaves the language alone when the caller prevents the click', async () => {
    render(
      <LocaleLink href="/ja/account" onClick={(event) => event.preventDefault()}>
        go
      </LocaleLink>,
      { wrapper: wrap() },
    );
    const link = await screen.findByRole('link');
    act(() => link.click());
    expect(screen.getByRole('status').dataset.locale).toBe('zh');
    expect(screen.getByRole('status').textContent).toBe('/');
  });

  it.each(['https://example.com/help', 'mailto:help@example.com', '//example.com/x'])(
    'renders %s as a plain anchor outside the router',
    async (href) => {
      render(<LocaleLink href={href}>out</LocaleLink>, { wrapper: wrap() });
      expect((await screen.findByRole('link')).getAttribute('href')).toBe(href);
    },
  );
});

describe('useAppRouter and useRoutePath', () => {
  it('replaces with a locale option and reports the path without its prefix', async () => {
    const { result } = renderHook(() => ({ router: useAppRouter(), path: useRoutePath() }), {
      wrapper: wrap('/ko/account/ledger'),
    });
    await waitFor(() => expect(result.current.path).toBe('/account/ledger'));
    act(() =>
      result.current.router.replace(
        { pathname: '/orders/detail', query: { order_id: 'X' } },
        { locale: 'ja' },
      ),
    );
    await waitFor(() => expect(screen.getByRole('status').dataset.locale).toBe('ja'));
    expect(screen.getByRole('status').textContent).toBe('/orders/detail?order_id=X');
  });

  it('sends external addresses to the window location', async () => {
    const assigned = vi.fn();
    const location = window.location;
    vi.stubGlobal('location', {
      ...location,
      set href(value: string) {
        assigned(value);
      },
    });
    const { result } = renderHook(() => useAppRouter(), { wrapper: wrap() });
    await waitFor(() => expect(result.current).toBeTruthy());
    act(() => result.current.push('https://example.com/pay'));
    expect(assigned).toHaveBeenCalledWith('https://example.com/pay');
  });
});
