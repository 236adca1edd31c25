import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { App } from '../../app/App';
import { unreadSupportCount } from '../../core/chat/unreadSupportCount';
import type { CustomerSession } from '../../core/session';
import { toast } from '../../core/toast';
import { AccountScreen } from '../../shop/account/AccountScreen';
import { SecurityScreen } from '../../shop/account/SecurityScreen';
import { SignInGate, sessionView } from '../../shop/account/SignInGate';
import { fakeAccountService, renderAccount, T, TOKEN_KEY } from './accountHarness';
import { stubDesktopHost, stubMobileShell } from './chromeHarness';
import { openAt, stubFetch } from './helpers';

// The page talks to the service on its own origin here, whatever the build machine's settings.
vi.mock('../../core/config', () => ({
  config: { rpcUrl: '/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

vi.mock('../../core/toast', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../core/toast')>()),
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

afterEach(() => {
  unreadSupportCount.set(0);
});

const button = (name: string | RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;
const placeholder = () => screen.queryByTestId('account-placeholder');

describe('sign-in gate', () => {
  it.each<[string, Partial<CustomerSession>, string]>([
    ['not ready', { ready: false as true, token: '', isLoading: false }, 'loading'],
    ['a token being read', { token: 't', isLoading: true, isLoggedIn: false }, 'loading'],
    ['no token', { token: '', isLoading: false, isLoggedIn: false }, 'login'],
    ['a refused token', { token: 't', isLoading: false, isLoggedIn: false }, 'login'],
    ['signed in', { token: 't', isLoading: false, isLoggedIn: true }, 'in'],
  ])('%s → %s', (_name, session, view) => {
    expect(sessionView({ ready: true, ...session } as CustomerSession)).toBe(view);
  });

  it('pulses while the account is read, then shows the content', async () => {
    const service = fakeAccountService({ accounts: { tok: { email: 'a@example.com' } } });
    let answer!: () => void;
    const held = new Promise<void>((done) => (answer = done));
    const read = service.client.query.getMockImplementation()!;
    service.client.query.mockImplementation(async (path, input) => {
      await held;
      return read(path, input);
    });
    await renderAccount(<SignInGate>secret content</SignInGate>, { service, token: 'tok' });
    expect(placeholder()).not.toBeNull();
    expect(screen.queryByText('secret content')).toBeNull();
    answer();
    await screen.findByText('secret content');
    expect(placeholder()).toBeNull();
  });

  it('signed out: the sign-in card, and the content right after signing in', async () => {
    const service = fakeAccountService({ accounts: { 'tok-new': { email: 'b@example.com' } } });
    await renderAccount(<SignInGate>secret content</SignInGate>, { service });
    expect(screen.getByRole('heading', { name: T.loginRequired })).toBeTruthy();
    expect(screen.queryByText('secret content')).toBeNull();
    fireEvent.mouseDown(screen.getByRole('tab', { name: T.tabPasswordLogin }));
    fireEvent.change(screen.getByRole('textbox', { name: T.email }), {
      target: { value: 'b@example.com' },
    });
    fireEvent.change(screen.getByLabelText(T.passwordPlaceholder), { target: { value: 'pw' } });
    fireEvent.click(button(T.loginWithPassword));
    await screen.findByText('secret content');
  });
});

describe('account home', () => {
  it('signed in: balance, the four tiles, and logging out shows the sign-in card', async () => {
    const service = fakeAccountService({
      accounts: { tok: { email: 'buyer@example.com', balance: 12.5 } },
    });
    await renderAccount(<AccountScreen />, { service, token: 'tok' });
    await screen.findByRole('heading', { name: 'buyer@example.com' });
    expect(screen.getByText('$12.50')).toBeTruthy();
    const tiles = within(screen.getByRole('navigation')).getAllByRole('link');
    expect(tiles.map((tile) => [tile.getAttribute('href'), tile.textContent])).toEqual([
      ['/account/recharge', `${T.recharge}${T.rechargeTitle}`],
      ['/account/ledger', `${T.ledger}${T.ledger}`],
      ['/account/security', `${T.security}${T.securityDesc}`],
      ['/orders/search', `${T.myOrders}${T.myOrders}`],
    ]);

    fireEvent.click(button(T.logout));
    await screen.findByRole('heading', { name: T.loginTitle });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(T.title);
    expect(screen.getByText(T.subtitle)).toBeTruthy();
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    await waitFor(() => expect(service.calls('account.logout')).toEqual([{ sessionToken: 'tok' }]));
  });
});

describe('security page', () => {
  const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
  const type = (name: string, value: string) =>
    fireEvent.change(field(name), { target: { value } });
  const save = () => button(T.savePassword);

  async function openSecurity(hasPassword: boolean, setPassword?: () => unknown) {
    const service = fakeAccountService({
      accounts: { tok: { email: 'a@example.com', hasPassword } },
      mutations: setPassword ? { 'account.setPassword': setPassword } : {},
    });
    await renderAccount(<SecurityScreen />, { service, token: 'tok', path: '/account/security' });
    await screen.findByRole('heading', {
      name: hasPassword ? T.changePasswordTitle : T.setPasswordTitle,
    });
    return service;
  }

  it.each<[string, string, string, string | null]>([
    ['7 characters', 'abcdefg', 'abcdefg', T.passwordTooShort],
    ['8 characters and a 7-character confirmation', 'abcdefgh', 'abcdefg', T.passwordMismatch],
  ])('%s: refused locally by Enter in the confirmation', async (_name, password, again, text) => {
    const service = await openSecurity(false);
    type(T.newPasswordPlaceholder, password);
    type(T.confirmPasswordPlaceholder, again);
    expect(save().disabled).toBe(true);
    fireEvent.keyDown(field(T.confirmPasswordPlaceholder), { key: 'Enter' });
    expect(toast.error).toHaveBeenCalledWith(text);
    expect(service.calls('account.setPassword')).toEqual([]);
  });

  it('two different passwords of 8 characters: the button tells the mismatch', async () => {
    const service = await openSecurity(false);
    type(T.newPasswordPlaceholder, 'abcdefgh');
    type(T.confirmPasswordPlaceholder, 'abcdefgX');
    fireEvent.click(save());
    expect(toast.error).toHaveBeenCalledWith(T.passwordMismatch);
    expect(service.calls('account.setPassword')).toEqual([]);
  });

  it('setting a first password: no current field; saved, emptied, then the change variant', async () => {
    const service = await openSecurity(false);
    expect(screen.queryByLabelText(T.currentPasswordPlaceholder)).toBeNull();
    expect(screen.getByText(T.setPasswordDesc)).toBeTruthy();
    // The service now knows a password for the account.
    service.client.mutation.mockImplementation(async (path) => {
      if (path === 'account.setPassword') service.accounts.tok.hasPassword = true;
      return null;
    });
    type(T.newPasswordPlaceholder, 'aaaaaaaa');
    type(T.confirmPasswordPlaceholder, 'aaaaaaaa');
    fireEvent.click(save());
    await screen.findByRole('heading', { name: T.changePasswordTitle });
    expect(service.calls('account.setPassword')).toEqual([
      { sessionToken: 'tok', newPassword: 'aaaaaaaa' },
    ]);
    expect(toast.success).toHaveBeenCalledWith(T.passwordSaved);
    expect(field(T.newPasswordPlaceholder).value).toBe('');
    expect(field(T.confirmPasswordPlaceholder).value).toBe('');
    expect(field(T.currentPasswordPlaceholder).value).toBe('');
  });

  it('changing it needs the current password, which is sent along', async () => {
    const service = await openSecurity(true);
    type(T.newPasswordPlaceholder, 'bbbbbbbb');
    type(T.confirmPasswordPlaceholder, 'bbbbbbbb');
    expect(save().disabled).toBe(true);
    type(T.currentPasswordPlaceholder, 'old-one');
    fireEvent.keyDown(field(T.confirmPasswordPlaceholder), { key: 'Enter' });
    await waitFor(() =>
      expect(service.calls('account.setPassword')).toEqual([
        { sessionToken: 'tok', newPassword: 'bbbbbbbb', currentPassword: 'old-one' },
      ]),
    );
  });

  it('a refusal is a toast with the service message, and the fields stay', async () => {
    await openSecurity(true, () => new Error('Current password is wrong'));
    type(T.currentPasswordPlaceholder, 'nope');
    type(T.newPasswordPlaceholder, 'cccccccc');
    type(T.confirmPasswordPlaceholder, 'cccccccc');
    fireEvent.click(save());
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Current password is wrong'));
    expect(field(T.newPasswordPlaceholder).value).toBe('cccccccc');
  });

  it('signed out: the way back and the sign-in card', async () => {
    await renderAccount(<SecurityScreen />, { path: '/account/security' });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(T.securityTitle);
    expect(screen.getByRole('link', { name: `← ${T.backToAccount}` }).getAttribute('href')).toBe(
      '/account',
    );
    expect(screen.getByRole('heading', { name: T.loginRequired })).toBeTruthy();
  });
});

describe('sign-in dialog from the desktop sidebar', () => {
  it('opens on the sidebar button, starts in the e-mail field, and hands the focus back', async () => {
    stubFetch({});
    stubDesktopHost();
    localStorage.setItem('lumora:locale', 'en');
    openAt('#/');
    render(<App />);
    const opener = await screen.findByRole('button', { name: T.login });
    opener.focus();
    fireEvent.click(opener);
    const dialog = await screen.findByRole('dialog', { name: T.loginTitle });
    expect(within(dialog).getByText(T.loginSubtitle)).toBeTruthy();
    await waitFor(() =>
      expect(document.activeElement).toBe(within(dialog).getByRole('textbox', { name: T.email })),
    );
    // Still on the page it was opened from.
    expect(window.location.hash).toBe('#/');

    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });
});

describe('mobile account screen', () => {
  it('signed in: the card, the rows, and support with its unread dot', async () => {
    stubMobileShell();
    stubFetch({});
    const service = fakeAccountService({
      accounts: { tok: { email: 'm@example.com', balance: 3 } },
    });
    await renderAccount(<AccountScreen />, { service, token: 'tok' });
    await screen.findByText('m@example.com');
    expect(screen.getByText(T.loggedIn)).toBeTruthy();
    expect(screen.getByText('$3.00')).toBeTruthy();
    expect(screen.getByRole('link', { name: T.recharge }).getAttribute('href')).toBe(
      '/account/recharge',
    );
    const rows = within(screen.getByRole('navigation')).getAllByRole('link');
    expect(rows.map((row) => row.getAttribute('href'))).toEqual([
      '/orders/search',
      '/account/ledger',
      '/account/security',
    ]);

    const support = button(new RegExp(T.contactSupport));
    expect(support.querySelector('[data-red-dot]')).toBeNull();
    act(() => unreadSupportCount.set(2));
    expect(support.querySelector('[data-red-dot]')).not.toBeNull();
    const toggled = vi.fn();
    window.addEventListener('lumora:toggle-support', toggled);
    fireEvent.click(support);
    expect(toggled).toHaveBeenCalledTimes(1);
    window.removeEventListener('lumora:toggle-support', toggled);
  });
});
