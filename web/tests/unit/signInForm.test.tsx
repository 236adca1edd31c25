import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/toast';
import { SignInForm } from '../../shop/account/SignInForm';
import {
  fakeAccountService,
  renderAccount,
  settle,
  T,
  TOKEN_KEY,
  unauthorized,
  type AccountService,
} from './accountHarness';

// The page talks to the service on its own origin here, whatever the build machine's settings.
vi.mock('../../core/config', () => ({
  config: { rpcUrl: '/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

afterEach(() => {
  vi.useRealTimers();
});

const EMAIL = 'buyer@example.com';
type Field = 'email' | 'code' | 'password' | 'newPassword';
type Step = 'code/email' | 'code/code' | 'password' | 'forgot/email' | 'forgot/reset';

const field = (name: Field): HTMLInputElement => {
  if (name === 'email') return screen.getByRole('textbox', { name: T.email }) as HTMLInputElement;
  if (name === 'code') return screen.getByRole('textbox', { name: T.code }) as HTMLInputElement;
  const placeholder = name === 'password' ? T.passwordPlaceholder : T.newPasswordPlaceholder;
  return screen.getByLabelText(placeholder) as HTMLInputElement;
};
const type = (name: Field, value: string) => fireEvent.change(field(name), { target: { value } });
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const enter = (name: Field) => fireEvent.keyDown(field(name), { key: 'Enter' });
// Radix tabs switch on the mouse press, as a finger or a mouse does it.
const chooseTab = (name: string) => fireEvent.mouseDown(screen.getByRole('tab', { name }));
/** Lets a started call reach the service (a macrotask drains every pending promise step). */
const flush = () => act(() => new Promise<void>((done) => setTimeout(done, 0)));

/** Opens the form and walks it to `step` with a valid address typed. */
async function openAt(step: Step, service: AccountService = fakeAccountService()) {
  const onSuccess = vi.fn();
  await renderAccount(<SignInForm onSuccess={onSuccess} />, { service });
  if (step === 'code/code') {
    type('email', EMAIL);
    fireEvent.click(button(T.sendCode));
    await screen.findByRole('textbox', { name: T.code });
  }
  if (step.startsWith('forgot') || step === 'password') chooseTab(T.tabPasswordLogin);
  if (step.startsWith('forgot')) fireEvent.click(button(T.forgotPassword));
  if (step === 'forgot/reset') {
    type('email', EMAIL);
    fireEvent.click(button(T.sendResetCode));
    await screen.findByRole('textbox', { name: T.code });
  }
  service.client.mutation.mockClear();
  return { service, onSuccess };
}

describe('sign-in form: buttons and Enter obey the same rules', () => {
  it.each<[Step, Partial<Record<Field, string>>, Field, string, [string, object] | null]>([
    [
      'code/email',
      { email: 'a@b.c' },
      'email',
      T.sendCode,
      ['account.requestLoginCode', { email: 'a@b.c', locale: 'en' }],
    ],
    ['code/email', { email: 'a@b' }, 'email', T.sendCode, null],
    ['code/email', { email: 'a b@c.de' }, 'email', T.sendCode, null],
    ['code/code', { code: '123' }, 'code', T.verifyLogin, null],
    [
      'code/code',
      { code: '1234' },
      'code',
      T.verifyLogin,
      ['account.verifyLoginCode', { email: EMAIL, code: '1234' }],
    ],
    ['password', { email: EMAIL, password: '' }, 'email', T.loginWithPassword, null],
    ['password', { email: 'buyer@', password: 'pw' }, 'password', T.loginWithPassword, null],
    [
      'password',
      { email: EMAIL, password: 'pw' },
      'password',
      T.loginWithPassword,
      ['account.loginWithPassword', { email: EMAIL, password: 'pw' }],
    ],
    ['forgot/email', { email: 'nobody' }, 'email', T.sendResetCode, null],
    [
      'forgot/email',
      { email: EMAIL },
      'email',
      T.sendResetCode,
      ['account.requestPasswordReset', { email: EMAIL, locale: 'en' }],
    ],
    ['forgot/reset', { code: '123', newPassword: '12345678' }, 'newPassword', T.resetSubmit, null],
    ['forgot/reset', { code: '1234', newPassword: '1234567' }, 'newPassword', T.resetSubmit, null],
    [
      'forgot/reset',
      { code: '1234', newPassword: '12345678' },
      'code',
      T.resetSubmit,
      ['account.resetPassword', { email: EMAIL, code: '1234', newPassword: '12345678' }],
    ],
  ])('%s with %j, Enter in %s → %j', async (step, typed, enterIn, label, expected) => {
    const { service } = await openAt(step);
    for (const [name, value] of Object.entries(typed)) type(name as Field, value);
    expect(button(label).disabled).toBe(expected === null);
    enter(enterIn);
    await flush();
    expect(service.client.mutation.mock.calls).toEqual(expected ? [expected] : []);
  });

  it('asks for the mail in the page language', async () => {
    const service = fakeAccountService();
    await renderAccount(<SignInForm />, { service, locale: 'ja' });
    type('email', EMAIL);
    fireEvent.click(button(T.sendCode));
    await waitFor(() =>
      expect(service.calls('account.requestLoginCode')).toEqual([{ email: EMAIL, locale: 'ja' }]),
    );
  });
});

describe('sign-in form: fields', () => {
  it.each<[string, string]>([
    ['12a3b4', '1234'],
    ['1234567', '123456'],
    ['a1b2c3d4e5f6g7h8', '123456'],
    [' 98 76 ', '9876'],
    ['code', ''],
  ])('the code field keeps %j as %j', async (typed, kept) => {
    await openAt('code/code');
    type('code', typed);
    expect(field('code').value).toBe(kept);
    expect(field('code').inputMode).toBe('numeric');
  });

  it('the password button shows and hides the text', async () => {
    await openAt('password');
    type('password', 'secret');
    expect(field('password').type).toBe('password');
    fireEvent.click(button(T.showPassword));
    expect(field('password').type).toBe('text');
    fireEvent.click(button(T.hidePassword));
    expect(field('password').type).toBe('password');
  });
});

describe('sign-in form: completing and failing', () => {
  it.each<[string, Step, Partial<Record<Field, string>>, string, string]>([
    ['code', 'code/code', { code: '123456' }, T.verifyLogin, T.loginSuccess],
    ['password', 'password', { email: EMAIL, password: 'pw' }, T.loginWithPassword, T.loginSuccess],
    [
      'reset',
      'forgot/reset',
      { code: '1234', newPassword: 'abcdefgh' },
      T.resetSubmit,
      T.resetSuccess,
    ],
  ])(
    'a %s sign-in stores the token, toasts and reports back',
    async (_name, step, typed, label, text) => {
      const heard = vi.fn();
      window.addEventListener('lumora:customer:changed', heard);
      const { onSuccess } = await openAt(step);
      for (const [name, value] of Object.entries(typed)) type(name as Field, value);
      fireEvent.click(button(label));
      await waitFor(() => expect(onSuccess).toHaveBeenCalledWith('tok-new', EMAIL));
      expect(localStorage.getItem(TOKEN_KEY)).toBe('tok-new');
      expect(heard).toHaveBeenCalled();
      expect(toast.success).toHaveBeenLastCalledWith(text);
      window.removeEventListener('lumora:customer:changed', heard);
    },
  );

  it('asking for a code names where it went and moves to the code step', async () => {
    const service = fakeAccountService({
      mutations: { 'account.requestLoginCode': () => ({ email: 'b***@example.com' }) },
    });
    await openAt('code/code', service);
    expect(screen.getByRole('status').textContent).toBe('Code sent to b***@example.com');
    expect(toast.success).toHaveBeenCalledWith('Code sent to b***@example.com');
    expect(document.activeElement).toBe(field('code'));
  });

  it('a refused code is a toast with the service message, and the step stays', async () => {
    const service = fakeAccountService({
      mutations: { 'account.verifyLoginCode': () => new Error('Code expired') },
    });
    const { onSuccess } = await openAt('code/code', service);
    type('code', '123456');
    enter('code');
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Code expired'));
    expect(field('code').value).toBe('123456');
    expect(onSuccess).not.toHaveBeenCalled();
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
  });

  it('local checks never toast', async () => {
    await openAt('forgot/reset');
    type('code', '12');
    enter('code');
    type('newPassword', 'short');
    enter('newPassword');
    await flush();
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('"Back to login" leaves the forgot mode and starts it again at its e-mail step', async () => {
    await openAt('forgot/reset');
    fireEvent.click(button(T.backToLogin));
    expect(
      screen.getByRole('tab', { name: T.tabPasswordLogin }).getAttribute('aria-selected'),
    ).toBe('true');
    fireEvent.click(button(T.forgotPassword));
    expect(button(T.sendResetCode)).toBeTruthy();
    expect(field('email').value).toBe(EMAIL);
  });
});

describe('sign-in form: resend countdown', () => {
  const resend = () => screen.getByRole('button', { name: /^Resend/ }) as HTMLButtonElement;
  const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

  it('counts down from 60, survives step changes, and allows a resend at 0', async () => {
    vi.useFakeTimers();
    const service = fakeAccountService();
    await renderAccount(<SignInForm />, { service });
    type('email', EMAIL);
    fireEvent.click(button(T.sendCode));
    await settle();
    expect([resend().textContent, resend().disabled]).toEqual(['Resend (60s)', true]);
    await tick(1000);
    expect(resend().textContent).toBe('Resend (59s)');

    // Away to the password tab and the forgot mode, and back: the clock kept running.
    chooseTab(T.tabPasswordLogin);
    fireEvent.click(button(T.forgotPassword));
    await tick(20_000);
    fireEvent.click(button(T.backToLogin));
    chooseTab(T.tabCodeLogin);
    expect([resend().textContent, resend().disabled]).toEqual(['Resend (39s)', true]);
    fireEvent.click(resend());
    await tick(38_000);
    expect([resend().textContent, resend().disabled]).toEqual(['Resend (1s)', true]);
    expect(service.calls('account.requestLoginCode')).toHaveLength(1);

    await tick(1000);
    expect([resend().textContent, resend().disabled]).toEqual(['Resend', false]);
    await tick(5000);
    expect(resend().textContent).toBe('Resend');
    fireEvent.click(resend());
    await settle();
    expect(service.calls('account.requestLoginCode')).toHaveLength(2);
    expect(resend().textContent).toBe('Resend (60s)');
  });

  it('resending a reset code asks for a reset again', async () => {
    vi.useFakeTimers();
    const service = fakeAccountService();
    await renderAccount(<SignInForm />, { service });
    chooseTab(T.tabPasswordLogin);
    fireEvent.click(button(T.forgotPassword));
    type('email', EMAIL);
    fireEvent.click(button(T.sendResetCode));
    await settle();
    await tick(60_000);
    fireEvent.click(resend());
    await settle();
    expect(service.mutationPaths()).toEqual([
      'account.requestPasswordReset',
      'account.requestPasswordReset',
    ]);
  });
});

it('a failed code request stays on the e-mail step', async () => {
  const service = fakeAccountService({
    mutations: { 'account.requestLoginCode': () => unauthorized() },
  });
  await renderAccount(<SignInForm />, { service });
  type('email', EMAIL);
  enter('email');
  await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Session expired'));
  expect(button(T.sendCode).disabled).toBe(false);
  expect(screen.queryByRole('textbox', { name: T.code })).toBeNull();
});
