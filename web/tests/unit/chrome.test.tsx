import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DesktopChrome } from '../../core/chrome/DesktopChrome';
import { installProgressStore, resetInstallProgress } from '../../core/update/updateState';
import {
  IPHONE_UA,
  MAC_UA,
  WINDOWS_UA,
  renderChrome,
  sidebarWidthVar,
  stubDesktopHost,
} from './chromeHarness';

afterEach(() => {
  resetInstallProgress();
  document.documentElement.style.removeProperty('--desktop-sidebar-w');
});

describe('DesktopChrome', () => {
  it.each<[string, Record<string, unknown>, string, boolean]>([
    ['desktop host', { hostBridge: {} }, MAC_UA, true],
    ['user-agent token on a Mac', {}, `${MAC_UA} LumoraApp/1.0 (desktop; macos)`, true],
    ['plain browser', {}, MAC_UA, false],
    ['mobile shell', { mobileBridge: { isNativePlatform: () => true } }, IPHONE_UA, false],
  ])('%s', async (_name, globals, ua, shown) => {
    for (const [name, value] of Object.entries(globals)) vi.stubGlobal(name, value);
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ua);
    const { container } = await renderChrome(<DesktopChrome />);
    expect(container.querySelector('[data-window-drag-region]') !== null).toBe(shown);
    expect(sidebarWidthVar()).toBe(shown ? '180px' : '');
  });
});

describe('title bar', () => {
  const windowButtons = () =>
    screen.queryAllByRole('button', { name: /^(最小化|最大化|关闭|Minimize|Maximize|Close)$/ });

  it('on macOS leaves room for the system buttons and draws none of its own', async () => {
    stubDesktopHost(MAC_UA);
    const { container } = await renderChrome(<DesktopChrome />);
    const left = container.querySelector<HTMLElement>('[data-chrome-left]');
    expect(left?.style.paddingLeft).toBe('84px');
    expect(windowButtons()).toHaveLength(0);
  });

  it.each<[string, string[]]>([
    ['zh', ['最小化', '最大化', '关闭']],
    ['en', ['Minimize', 'Maximize', 'Close']],
    ['ko', ['Minimize', 'Maximize', 'Close']],
  ])('on Windows (%s) the three buttons call the window handle', async (locale, labels) => {
    const handle = {
      minimize: vi.fn(async () => {}),
      toggleMaximize: vi.fn(async () => {}),
      close: vi.fn(async () => {}),
    };
    stubDesktopHost(WINDOWS_UA, { window: { getCurrentWindow: () => handle } });
    const { container } = await renderChrome(<DesktopChrome />, { locale: locale as 'zh' });
    expect(container.querySelector<HTMLElement>('[data-chrome-left]')?.style.paddingLeft).not.toBe(
      '84px',
    );
    expect(windowButtons().map((b) => b.getAttribute('aria-label'))).toEqual(labels);
    for (const button of windowButtons()) fireEvent.click(button);
    expect(handle.minimize).toHaveBeenCalledTimes(1);
    expect(handle.toggleMaximize).toHaveBeenCalledTimes(1);
    expect(handle.close).toHaveBeenCalledTimes(1);
  });

  it('falls back to the web-view window handle', async () => {
    const handle = { close: vi.fn(async () => {}) };
    stubDesktopHost(WINDOWS_UA, {
      webviewWindow: { getCurrentWebviewWindow: () => handle },
    });
    await renderChrome(<DesktopChrome />);
    fireEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(handle.close).toHaveBeenCalledTimes(1);
  });

  it.each<[string, Record<string, unknown>]>([
    ['no window members on the bridge', {}],
    ['no handle', { window: { getCurrentWindow: () => undefined } }],
    ['a handle without the operation', { window: { getCurrentWindow: () => ({}) } }],
    [
      'obtaining the handle throws',
      {
        window: {
          getCurrentWindow: () => {
            throw new Error('no window');
          },
        },
      },
    ],
    [
      'the host refuses',
      { window: { getCurrentWindow: () => ({ minimize: () => Promise.reject('denied') }) } },
    ],
  ])('does nothing when there is %s', async (_name, bridge) => {
    stubDesktopHost(WINDOWS_UA, bridge);
    await renderChrome(<DesktopChrome />);
    expect(() => fireEvent.click(screen.getByRole('button', { name: '最小化' }))).not.toThrow();
    await act(async () => {});
  });

  it('marks the bar and the brand as drag regions but not the buttons', async () => {
    stubDesktopHost(WINDOWS_UA);
    await renderChrome(<DesktopChrome />);
    const bar = screen.getByRole('banner');
    expect(bar.hasAttribute('data-window-drag-region')).toBe(true);
    expect(within(bar).getByText('万特利').hasAttribute('data-window-drag-region')).toBe(true);
    for (const button of within(bar).getAllByRole('button')) {
      expect(button.closest('button')?.hasAttribute('data-window-drag-region')).toBe(false);
    }
  });

  it('collapses the sidebar and writes its width for the page padding', async () => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />);
    const toggle = screen.getByRole('button', { name: '折叠菜单' });
    expect(toggle.getAttribute('aria-pressed')).toBe('false');
    expect(sidebarWidthVar()).toBe('180px');
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-label')).toBe('展开菜单');
    expect(toggle.getAttribute('aria-pressed')).toBe('true');
    expect(sidebarWidthVar()).toBe('56px');
    // Collapsed entries keep their names for assistive technology.
    expect(screen.getByRole('link', { name: 'Home' })).toBeTruthy();
    fireEvent.click(toggle);
    expect(sidebarWidthVar()).toBe('180px');
  });
});

describe('sidebar in the console', () => {
  it('is absent with width 0px until an administrator signs in, then shows the console nav', async () => {
    stubDesktopHost();
    const slots = {
      adminSignedIn: false,
      adminNav: <nav aria-label="console">panels</nav>,
      adminMenu: <button type="button">admin@example.com</button>,
    };
    const first = await renderChrome(<DesktopChrome />, { path: '/admin', slots });
    expect(sidebarWidthVar()).toBe('0px');
    expect(screen.queryByRole('complementary')).toBeNull();
    first.unmount();

    await renderChrome(<DesktopChrome />, {
      path: '/admin/orders',
      slots: { ...slots, adminSignedIn: true },
    });
    expect(sidebarWidthVar()).toBe('180px');
    expect(screen.getByRole('navigation', { name: 'console' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'admin@example.com' })).toBeTruthy();
    expect(screen.queryByRole('link', { name: 'Home' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Sign in' })).toBeNull();
  });
});

describe('download strip', () => {
  const strip = () => screen.queryByRole('progressbar');
  const fill = () => strip()?.firstElementChild as HTMLElement;

  it('shows the share downloaded, or pulses at full width while the size is unknown', async () => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />);
    expect(strip()).toBeNull();
    act(() => installProgressStore.set({ active: true, downloaded: 0, total: 0 }));
    expect(fill().style.width).toBe('100%');
    expect(fill().className).toContain('animate-pulse');
    act(() => installProgressStore.set({ active: true, downloaded: 1, total: 1000 }));
    expect(fill().style.width).toBe('3%');
    act(() => installProgressStore.set({ active: true, downloaded: 400, total: 1000 }));
    expect(fill().style.width).toBe('40%');
    expect(fill().className).not.toContain('animate-pulse');
    act(() => resetInstallProgress());
    expect(strip()).toBeNull();
  });
});
