import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { LoginScreen } from '../../admin/login/LoginScreen';
import { renderAdmin } from './adminHarness';
import { stubFetch } from './helpers';

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const isOff = (name: string) => (button(name) as HTMLButtonElement).disabled;
const bodyOf = (fetchMock: ReturnType<typeof stubFetch>, call = 0) =>
  JSON.parse(String(fetchMock.mock.calls[call]![1]?.body)) as Record<string, unknown>;

/** Lets the stubbed answers and the renders they cause settle under fake or real timers. */
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));

afterEach(() => {
  vi.useRealTimers();
});

describe('login screen: signing in', () => {
  it.each([
    [
      'password',
      () => {
        type('账号', '  ops  ');
        type('密码', ' pa ss ');
      },
      { username: 'ops', password: ' pa ss ' },
    ],
    [
      'code',
      () => {
        fireEvent.click(button('邮箱验证码'));
        type('管理员邮箱', '  ops@shop.example ');
        type('验证码', ' 123456 ');
      },
      { email: 'ops@shop.example', code: '123456' },
    ],
  ])('%s: sends the trimmed account and the password as typed', async (_mode, fill, sent) => {
    const fetchMock = stubFetch({ token: 'tok-1', email: 'ops@shop.example' });
    const view = await renderAdmin(<LoginScreen />);
    vi.useFakeTimers();
    fill();
    fireEvent.submit(button('登录').closest('form')!);
    await settle();
    expect(String(fetchMock.mock.calls[0]![0])).toBe(serviceUrl('/api/admin/login'));
    expect(bodyOf(fetchMock)).toEqual(sent);
    expect(new Headers(fetchMock.mock.calls[0]![1]?.headers).has('authorization')).toBe(false);
    expect(view.session()).toBe('in|tok-1|ops@shop.example');
  });

  it('keeps the button off until both fields hold something', async () => {
    await renderAdmin(<LoginScreen />);
    expect(isOff('登录')).toBe(true);
    type('账号', '   ');
    type('密码', 'x');
    expect(isOff('登录')).toBe(true);
    type('账号', 'ops');
    expect(isOff('登录')).toBe(false);
  });

  it.each([
    ['success without a token', { error: '账号已停用' }, 200, '账号已停用'],
    ['success with neither token nor error', { email: 'x@y.z' }, 200, '登录失败'],
    [
      'refusal with a token in it',
      { error: '账号或密码错误', token: 'tok' },
      401,
      '账号或密码错误',
    ],
    ['unreadable reply', '<html>', 502, '登录失败'],
    ['network failure', new Error('Failed to fetch'), 200, 'Failed to fetch'],
  ])('%s fails with the right words', async (_case, reply, status, shown) => {
    stubFetch(reply, status);
    const view = await renderAdmin(<LoginScreen />);
    vi.useFakeTimers();
    type('账号', 'ops');
    type('密码', 'secret');
    fireEvent.submit(button('登录').closest('form')!);
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(shown);
    expect(view.session()).toBe('out||');
    expect(localStorage.getItem('lumora:admin:token')).toBeNull();
    expect(isOff('登录')).toBe(false);
  });
});

describe('login screen: code', () => {
  it('counts 60 s down with the button off, even when the e-mail changes', async () => {
    const fetchMock = stubFetch({ ok: true });
    await renderAdmin(<LoginScreen />);
    vi.useFakeTimers();
    fireEvent.click(button('邮箱验证码'));
    type('管理员邮箱', ' ops@shop.example ');
    fireEvent.click(button('获取验证码'));
    await settle();
    expect(bodyOf(fetchMock)).toEqual({ email: 'ops@shop.example', locale: 'zh' });
    expect(screen.getByText('验证码已发送(如未收到请检查垃圾箱)').className).toMatch(/green/);
    expect(isOff('60s')).toBe(true);
    type('管理员邮箱', 'other@shop.example');
    await act(async () => void (await vi.advanceTimersByTimeAsync(59_000)));
    expect(isOff('1s')).toBe(true);
    fireEvent.click(button('1s'));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await act(async () => void (await vi.advanceTimersByTimeAsync(1000)));
    expect(isOff('获取验证码')).toBe(false);
  });

  it('shows the refusal and starts no countdown', async () => {
    stubFetch({ error: '发送太频繁' }, 429);
    await renderAdmin(<LoginScreen />);
    vi.useFakeTimers();
    fireEvent.click(button('邮箱验证码'));
    type('管理员邮箱', 'ops@shop.example');
    fireEvent.click(button('获取验证码'));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('发送太频繁');
    expect(isOff('获取验证码')).toBe(false);
  });
});

describe('login screen: Lark hand-off', () => {
  const startLark = async (answers: (call: number) => unknown) => {
    const opened = vi.fn();
    vi.stubGlobal('open', opened);
    let calls = 0;
    const fetchMock = vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => {
      const body = answers(calls++);
      return { ok: true, status: 200, json: async () => body } as Response;
    });
    vi.stubGlobal('fetch', fetchMock);
    const view = await renderAdmin(<LoginScreen />);
    vi.useFakeTimers();
    fireEvent.click(button('用飞书登录'));
    return { view, opened, fetchMock };
  };
  const wait = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

  it('opens the sign-in page under a fresh state and polls it every 2 s', async () => {
    const { opened, fetchMock } = await startLark(() => ({}));
    const [url, target, features] = opened.mock.calls[0]!;
    const state = decodeURIComponent(String(url).split('callbackUrl=')[1]!).split('state=')[1];
    expect(state).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(String(url)).toBe(
      serviceUrl(
        `/api/auth/lark/login?callbackUrl=${encodeURIComponent(`/api/admin/lark-handoff?state=${state}`)}`,
      ),
    );
    expect([target, features]).toEqual(['_blank', 'noopener']);
    expect(screen.getByText(/等待飞书授权中/)).toBeTruthy();
    await wait(1999);
    expect(fetchMock).not.toHaveBeenCalled();
    await wait(1);
    expect(String(fetchMock.mock.calls[0]![0])).toBe(serviceUrl('/api/admin/lark-token'));
    expect(JSON.parse(String(fetchMock.mock.calls[0]![1]?.body))).toEqual({ state });
  });

  it('adopts the token once it is parked and stops asking', async () => {
    const { view, fetchMock } = await startLark((call) =>
      call < 2 ? {} : { token: 'tok-lark', email: 'lark@shop.example' },
    );
    await wait(6000);
    expect(view.session()).toBe('in|tok-lark|lark@shop.example');
    await wait(10_000);
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  it('sends nothing once 120 s have passed and says it timed out', async () => {
    const { view, fetchMock } = await startLark(() => ({}));
    await wait(120_000);
    const sentInTime = fetchMock.mock.calls.length;
    expect(sentInTime).toBe(60);
    await wait(2000);
    expect(fetchMock).toHaveBeenCalledTimes(sentInTime);
    expect(screen.getByRole('alert').textContent).toBe('飞书登录超时,请重试');
    expect(screen.queryByText(/等待飞书授权中/)).toBeNull();
    await wait(10_000);
    expect(fetchMock).toHaveBeenCalledTimes(sentInTime);
    expect(view.session()).toBe('out||');
  });

  it.each([['cancel'], ['leaving the screen']])('stops polling on %s', async (how) => {
    const { view, fetchMock } = await startLark(() => ({}));
    await wait(2000);
    if (how === 'leaving the screen') view.unmount();
    else fireEvent.click(button('取消'));
    await wait(20_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});
