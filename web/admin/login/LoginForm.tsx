import { useId, useState, type FormEvent } from 'react';
import { useAdminSession } from '../session/AdminSessionProvider';
import { SIGN_IN_FAILED, requestSignInCode, SEND_FAILED } from '../session/signIn';
import { useCountdown } from './useCountdown';
import { inputClass, primaryButtonClass, secondaryButtonClass } from '../ui/styles';

export type LoginMode = 'password' | 'code';

export const CODE_COOLDOWN_SECONDS = 60;
const CODE_SENT = '验证码已发送(如未收到请检查垃圾箱)';

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** The password or e-mail code fields and the submit button; reports through the two lines. */
export function LoginForm({
  mode,
  onError,
  onInfo,
}: {
  mode: LoginMode;
  onError: (text: string) => void;
  onInfo: (text: string) => void;
}) {
  const { login, loginWithCode } = useAdminSession();
  const id = useId();
  const [account, setAccount] = useState('');
  const [password, setPassword] = useState('');
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const countdown = useCountdown();

  const ready =
    mode === 'password'
      ? account.trim() !== '' && password !== ''
      : email.trim() !== '' && code.trim() !== '';

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready || busy) return;
    onError('');
    onInfo('');
    setBusy(true);
    try {
      // The password goes as typed: spaces may belong to it.
      if (mode === 'password') await login(account.trim(), password);
      else await loginWithCode(email.trim(), code.trim());
    } catch (error) {
      onError(messageOf(error, SIGN_IN_FAILED));
      setBusy(false);
    }
  };

  const sendCode = async () => {
    const to = email.trim();
    if (!to || countdown.remaining > 0) return;
    onError('');
    onInfo('');
    try {
      await requestSignInCode(to);
      onInfo(CODE_SENT);
      countdown.start(CODE_COOLDOWN_SECONDS);
    } catch (error) {
      onError(messageOf(error, SEND_FAILED));
    }
  };

  const field = (name: string) => `${id}-${name}`;
  return (
    <form onSubmit={submit} className="flex flex-col gap-3" noValidate>
      {mode === 'password' ? (
        <>
          <label htmlFor={field('account')} className="text-sm font-medium">
            账号
          </label>
          <input
            id={field('account')}
            className={inputClass}
            autoComplete="username"
            value={account}
            onChange={(event) => setAccount(event.target.value)}
          />
          <label htmlFor={field('password')} className="text-sm font-medium">
            密码
          </label>
          <input
            id={field('password')}
            type="password"
            className={inputClass}
            autoComplete="current-password"
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
        </>
      ) : (
        <>
          <label htmlFor={field('email')} className="text-sm font-medium">
            管理员邮箱
          </label>
          <input
            id={field('email')}
            type="email"
            className={inputClass}
            autoComplete="email"
            value={email}
            onChange={(event) => setEmail(event.target.value)}
          />
          <label htmlFor={field('code')} className="text-sm font-medium">
            验证码
          </label>
          <div className="flex gap-2">
            <input
              id={field('code')}
              inputMode="numeric"
              autoComplete="one-time-code"
              className={inputClass}
              value={code}
              onChange={(event) => setCode(event.target.value)}
            />
            <button
              type="button"
              className={`${secondaryButtonClass} shrink-0 tabular-nums`}
              disabled={countdown.remaining > 0}
              onClick={() => void sendCode()}
            >
              {countdown.remaining > 0 ? `${countdown.remaining}s` : '获取验证码'}
            </button>
          </div>
        </>
      )}
      <button type="submit" className={`${primaryButtonClass} mt-2`} disabled={!ready || busy}>
        {busy ? '登录中…' : '登录'}
      </button>
    </form>
  );
}
