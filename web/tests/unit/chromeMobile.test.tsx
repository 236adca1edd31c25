import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useCountBottomBar } from '../../core/chrome/bottomBarCounter';
import { MobileAppHeader } from '../../core/chrome/MobileAppHeader';
import { MobileTabBar } from '../../core/chrome/MobileTabBar';
import { clearPageTitle, setPageTitle } from '../../core/chrome/pageTitleStore';
import { StatusBarSync } from '../../core/chrome/StatusBarSync';
import { INITIAL_UPDATE_STATE, writeUpdateState } from '../../core/update/updateState';
import { IPHONE_UA, renderChrome, stubMobileShell } from './chromeHarness';

afterEach(() => {
  clearPageTitle();
  writeUpdateState(INITIAL_UPDATE_STATE);
  document.documentElement.removeAttribute('data-app-headerless');
});

const headerless = () => document.documentElement.hasAttribute('data-app-headerless');

describe('mobile header', () => {
  it('on a product page shows the product title once loaded, the buy word before', async () => {
    stubMobileShell();
    await renderChrome(<MobileAppHeader />, { path: '/orders/buy/d-7' });
    const heading = screen.getByRole('heading', { level: 1 });
    expect(heading.textContent).toBe('Buy');
    act(() => setPageTitle('Netflix Premium'));
    expect(heading.textContent).toBe('Netflix Premium');
    act(() => clearPageTitle());
    expect(heading.textContent).toBe('Buy');
  });

  it.each<[string, boolean, boolean, boolean]>([
    ['/', false, false, true],
    ['/admin', false, false, false],
    ['/account', true, false, false],
    ['/account/security', true, true, false],
    ['/orders/detail', true, true, false],
  ])('%s: header %s, back %s, headerless %s', async (path, shown, back, bare) => {
    stubMobileShell();
    await renderChrome(<MobileAppHeader />, { path });
    expect(screen.queryByRole('banner') !== null).toBe(shown);
    expect(screen.queryByRole('button', { name: 'Back' }) !== null).toBe(back);
    expect(headerless()).toBe(bare);
  });

  it('drops the headerless mark when it unmounts', async () => {
    stubMobileShell();
    const view = await renderChrome(<MobileAppHeader />, { path: '/' });
    expect(headerless()).toBe(true);
    view.unmount();
    expect(headerless()).toBe(false);
  });

  it('the account page has a settings link to security', async () => {
    stubMobileShell();
    const { location } = await renderChrome(<MobileAppHeader />, { path: '/account' });
    fireEvent.click(screen.getByRole('link', { name: 'Settings' }));
    expect(location()).toBe('/account/security');
  });

  it('back with no history to return to goes home', async () => {
    stubMobileShell();
    vi.spyOn(window.history, 'length', 'get').mockReturnValue(1);
    const { location } = await renderChrome(<MobileAppHeader />, { path: '/orders/detail' });
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(location()).toBe('/');
  });

  it('draws nothing outside the mobile shell', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(IPHONE_UA);
    await renderChrome(<MobileAppHeader />, { path: '/' });
    expect(headerless()).toBe(false);
  });
});

function Bar() {
  useCountBottomBar();
  return null;
}

describe('mobile tab bar', () => {
  const tabs = () => screen.queryByRole('navigation', { name: '主导航' });

  it('marks the current tab; order detail belongs to orders', async () => {
    stubMobileShell();
    await renderChrome(<MobileTabBar />, { path: '/orders/detail' });
    const current = screen.getAllByRole('link').filter((l) => l.getAttribute('aria-current'));
    expect(current.map((l) => l.textContent)).toEqual(['Orders']);
  });

  it('is named "Primary" in languages other than Chinese', async () => {
    stubMobileShell();
    await renderChrome(<MobileTabBar />, { locale: 'en' });
    expect(screen.getByRole('navigation', { name: 'Primary' })).toBeTruthy();
  });

  it('is hidden on console routes', async () => {
    stubMobileShell();
    await renderChrome(<MobileTabBar />, { path: '/admin' });
    expect(tabs()).toBeNull();
  });

  it.each<[string, 'first' | 'second']>([
    ['the first', 'first'],
    ['the second', 'second'],
  ])('steps aside for two bottom bars, %s leaving first', async (_name, leavesFirst) => {
    stubMobileShell();
    await renderChrome(<MobileTabBar />);
    expect(tabs()).not.toBeNull();
    const one = render(<Bar />);
    const two = render(<Bar />);
    expect(tabs()).toBeNull();
    (leavesFirst === 'first' ? one : two).unmount();
    expect(tabs()).toBeNull();
    (leavesFirst === 'first' ? two : one).unmount();
    expect(tabs()).not.toBeNull();
  });

  it.each<[string, boolean, boolean, boolean]>([
    ['nothing new', false, false, false],
    ['an update', true, false, true],
    ['unread support replies', false, true, true],
  ])('account tab dot with %s: %s', async (_name, update, unread, dot) => {
    stubMobileShell();
    writeUpdateState({ updateAvailable: update });
    await renderChrome(<MobileTabBar hasUnreadSupport={unread} />);
    const account = screen.getByRole('link', { name: 'Account' });
    expect(account.hasAttribute('data-dot')).toBe(dot);
  });
});

describe('status bar', () => {
  it.each<['dark' | 'light', string]>([
    ['dark', 'DARK'],
    ['light', 'LIGHT'],
  ])('overlays the page and follows the %s theme', async (theme, style) => {
    const StatusBar = { setOverlaysWebView: vi.fn(), setStyle: vi.fn(async () => {}) };
    stubMobileShell({ StatusBar });
    localStorage.setItem('lumora:theme', theme);
    await renderChrome(<StatusBarSync />);
    expect(StatusBar.setOverlaysWebView).toHaveBeenLastCalledWith({ overlay: true });
    expect(StatusBar.setStyle).toHaveBeenLastCalledWith({ style });
  });

  it.each<[string, Record<string, unknown>]>([
    ['no plug-in', {}],
    [
      'a failing plug-in',
      {
        StatusBar: {
          setOverlaysWebView: () => {
            throw new Error('unavailable');
          },
          setStyle: () => Promise.reject(new Error('unavailable')),
        },
      },
    ],
  ])('ignores %s', async (_name, plugins) => {
    stubMobileShell(plugins);
    await expect(renderChrome(<StatusBarSync />)).resolves.toBeTruthy();
  });
});
