import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DesktopChrome } from '../../core/chrome/DesktopChrome';
import { INITIAL_UPDATE_STATE, writeUpdateState } from '../../core/update/updateState';
import { MAC_UA, renderChrome, stubDesktopHost } from './chromeHarness';

afterEach(() => {
  writeUpdateState(INITIAL_UPDATE_STATE);
});

/** Radix menus open from the keyboard as well as the pointer; the keyboard path is the one tested. */
function openMenu(trigger: HTMLElement) {
  fireEvent.keyDown(trigger, { key: 'Enter' });
  return screen.findByRole('menu');
}

describe('sidebar entries', () => {
  it.each<[string, string | null]>([
    ['/', 'Home'],
    ['/orders/search', 'Orders'],
    ['/account/recharge', 'Top up'],
    ['/download', null],
  ])('on %s the current page is %s', async (path, current) => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />, { path });
    const nav = screen.getByRole('navigation', { name: '主导航' });
    const marked = within(nav)
      .queryAllByRole('link')
      .filter((link) => link.getAttribute('aria-current') === 'page');
    expect(marked.map((link) => link.textContent)).toEqual(current ? [current] : []);
  });

  it('navigates with the links and toggles the support chat with its button', async () => {
    stubDesktopHost();
    const toggled = vi.fn();
    window.addEventListener('lumora:toggle-support', toggled);
    const { location } = await renderChrome(<DesktopChrome />);
    fireEvent.click(screen.getByRole('link', { name: 'Orders' }));
    expect(location()).toBe('/orders/search');
    fireEvent.click(screen.getByRole('button', { name: 'Support' }));
    expect(toggled).toHaveBeenCalledTimes(1);
    expect(location()).toBe('/orders/search');
    window.removeEventListener('lumora:toggle-support', toggled);
  });
});

describe('theme button', () => {
  it('cycles automatic → light → dark → automatic, naming the next state', async () => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />);
    const steps: [label: string, face: string, stored: string | null, dark: boolean][] = [
      ['切换到深色主题', 'light', 'light', false],
      ['恢复自动主题', 'dark', 'dark', true],
      ['切换到浅色主题', '自动', null, document.documentElement.classList.contains('dark')],
    ];
    const face = (b: HTMLElement) => b.querySelector('[data-face]')?.getAttribute('data-face');
    let button = screen.getByRole('button', { name: '切换到浅色主题' });
    expect(face(button)).toBe('自动');
    const faceOf = face;
    for (const [label, face, stored, dark] of steps) {
      fireEvent.click(button);
      button = screen.getByRole('button', { name: label });
      if (face === '自动') expect(faceOf(button)).toBe('自动');
      else
        expect(
          button.querySelector(`svg.lucide-${face === 'dark' ? 'moon' : 'sun'}`),
        ).not.toBeNull();
      expect(localStorage.getItem('lumora:theme')).toBe(stored);
      expect(document.documentElement.classList.contains('dark')).toBe(dark);
    }
  });

  it('uses English labels for languages other than Chinese', async () => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />, { locale: 'ja' });
    const button = screen.getByRole('button', { name: 'Switch to light theme' });
    expect(button.querySelector('[data-face]')?.getAttribute('data-face')).toBe('Auto');
  });
});

describe('language menu', () => {
  // What the button shows, and what assistive technology reads as its description.
  const currentLanguage = (trigger: HTMLElement) => {
    const shown = trigger
      .querySelector('[data-current-language]')
      ?.getAttribute('data-current-language');
    const described = document.getElementById(trigger.getAttribute('aria-describedby') ?? '');
    expect(described?.textContent).toBe(shown);
    return shown;
  };

  it('lists the four languages with the current one ticked and switches on choice', async () => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />);
    const trigger = screen.getByRole('button', { name: '语言' });
    expect(currentLanguage(trigger)).toBe('中文');
    const menu = await openMenu(trigger);
    const items = within(menu).getAllByRole('menuitemradio');
    expect(items.map((i) => [i.textContent, i.getAttribute('aria-checked')])).toEqual([
      ['中文', 'true'],
      ['English', 'false'],
      ['日本語', 'false'],
      ['한국어', 'false'],
    ]);
    fireEvent.click(items[1]);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Language' })).toBeTruthy());
    expect(currentLanguage(screen.getByRole('button', { name: 'Language' }))).toBe('English');
    expect(localStorage.getItem('lumora:locale')).toBe('en');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('closes on Escape without switching', async () => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />);
    const menu = await openMenu(screen.getByRole('button', { name: '语言' }));
    fireEvent.keyDown(menu, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
    expect(localStorage.getItem('lumora:locale')).toBe('zh');
  });

  it('is hidden, with the theme button, while the sidebar is collapsed', async () => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />);
    fireEvent.click(screen.getByRole('button', { name: '折叠菜单' }));
    expect(screen.queryByRole('button', { name: '语言' })).toBeNull();
    expect(screen.queryByRole('button', { name: '切换到浅色主题' })).toBeNull();
  });
});

describe('customer account menu', () => {
  it('signed out: the sign-in button leads to the account page', async () => {
    stubDesktopHost();
    const { location } = await renderChrome(<DesktopChrome />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(location()).toBe('/account');
  });

  it('signed out with a sign-in dialog handed in: opens it and refreshes the customer after', async () => {
    stubDesktopHost();
    const { location } = await renderChrome(<DesktopChrome />, {
      slots: {
        adminSignedIn: false,
        renderSignInDialog: ({ open, onSuccess }) =>
          open ? (
            <div role="dialog" aria-label="sign in">
              <button type="button" onClick={onSuccess}>
                done
              </button>
            </div>
          ) : null,
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(location()).toBe('/');
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'done' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(location()).toBe('/');
  });

  it('signed in: shows the balance, opens the account menu and logs out', async () => {
    stubDesktopHost();
    const { service, location } = await renderChrome(<DesktopChrome />, {
      account: { email: 'buyer@example.com', balance: 12.5 },
    });
    const trigger = await screen.findByRole('button', { name: /\$12\.50/ });
    expect(trigger.textContent).toBe('$12.50');
    const menu = await openMenu(trigger);
    const links = within(menu).getAllByRole('menuitem');
    expect(links.map((l) => l.getAttribute('href'))).toEqual([
      '/account',
      '/account/recharge',
      '/account/ledger',
      '/orders/search',
      '/account/security',
      null,
    ]);
    expect(links[0].textContent).toContain('buyer@example.com');
    expect(links[1].textContent).toContain('$12.50');

    fireEvent.click(links[2]);
    expect(location()).toBe('/account/ledger');
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());

    const again = await openMenu(screen.getByRole('button', { name: /\$12\.50/ }));
    fireEvent.click(within(again).getByRole('menuitem', { name: /Sign out/ }));
    await waitFor(() =>
      expect(service.mutation.mock.calls.map((call) => call.slice(0, 2))).toEqual([
        ['account.logout', { sessionToken: 'tok-chrome' }],
      ]),
    );
    expect(await screen.findByRole('button', { name: 'Sign in' })).toBeTruthy();
    expect(localStorage.getItem('lumora:customer:token')).toBeNull();
  });

  it('closes the signed-in menu on Escape', async () => {
    stubDesktopHost();
    await renderChrome(<DesktopChrome />, { account: { email: 'a@example.com', balance: 3 } });
    const menu = await openMenu(await screen.findByRole('button', { name: /\$3\.00/ }));
    fireEvent.keyDown(menu, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
  });
});

describe('update entry', () => {
  const available = {
    status: 'available' as const,
    current: '1.7.4',
    latest: '1.8.0',
    updateAvailable: true,
  };

  it.each<[string, Parameters<typeof writeUpdateState>[0], string]>([
    ['nothing known yet', {}, 'App update'],
    ['up to date', { status: 'current', current: '1.8' }, 'App updatev1.8.0'],
    [
      'update without an installer address',
      { ...available, downloadUrl: '/download' },
      'App update',
    ],
  ])('%s: a link to the account page', async (_name, state, text) => {
    stubDesktopHost(MAC_UA, { core: { invoke: vi.fn() } });
    writeUpdateState(state);
    await renderChrome(<DesktopChrome />);
    const link = screen.getByRole('link', { name: /App update/ });
    expect(link.getAttribute('href')).toBe('/account');
    expect(link.textContent).toBe(text);
    expect(link.querySelector('.bg-red-500') !== null).toBe(state.updateAvailable === true);
  });

  it('installs with one press and falls back to the link when the install fails', async () => {
    let fail: (reason: unknown) => void = () => {};
    const invoke = vi.fn(() => new Promise((_resolve, reject) => (fail = reject)));
    stubDesktopHost(MAC_UA, { core: { invoke } });
    writeUpdateState({ ...available, downloadUrl: 'https://dl.example.com/Lumora.dmg' });
    await renderChrome(<DesktopChrome />);
    fireEvent.click(screen.getByRole('button', { name: 'Update now' }));
    const busy = await screen.findByRole('button', { name: 'Downloading update…' });
    expect(busy).toHaveProperty('disabled', true);
    await waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    expect(invoke).toHaveBeenCalledWith('install_update', {
      url: 'https://dl.example.com/Lumora.dmg',
    });
    await act(async () => fail('下载失败'));
    expect(screen.queryByRole('button', { name: /Update now|Downloading/ })).toBeNull();
    expect(screen.getByRole('link', { name: /App update/ }).getAttribute('href')).toBe('/account');
  });
});
