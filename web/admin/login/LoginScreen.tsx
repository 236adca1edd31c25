import { MessageCircle } from 'lucide-react';
import { useState } from 'react';
import { Link } from 'react-router';
import { usePlatform } from '../../core/platform';
import { useAdminSession } from '../session/AdminSessionProvider';
import { BrandMark } from '../shell/BrandMark';
import { LoginForm, type LoginMode } from './LoginForm';
import { errorTextClass, infoTextClass, secondaryButtonClass } from '../ui/styles';
import { LARK_TIMED_OUT, useLarkHandoff } from './useLarkHandoff';

const MODES: readonly [LoginMode, string][] = [
  ['password', '账号密码'],
  ['code', '邮箱验证码'],
];

/** The console's sign-in: password, e-mail code or a Lark hand-off. Always in Chinese. */
export function LoginScreen() {
  const { isDesktopApp } = usePlatform();
  const { adoptSession } = useAdminSession();
  const [mode, setMode] = useState<LoginMode>('password');
  const [error, setError] = useState('');
  const [info, setInfo] = useState('');
  const lark = useLarkHandoff({
    onToken: adoptSession,
    onTimeout: () => setError(LARK_TIMED_OUT),
  });

  const switchTo = (next: LoginMode) => {
    setMode(next);
    setError('');
    setInfo('');
  };

  const startLark = () => {
    if (lark.waiting) return;
    setError('');
    setInfo('');
    lark.start();
  };

  const frame = isDesktopApp
    ? 'h-dvh overflow-y-auto pt-[60px] pr-5 pl-[calc(var(--desktop-sidebar-w,0px)+20px)]'
    : 'min-h-dvh px-5 py-12';
  return (
    <main data-screen="admin-login" className={`${frame} bg-[var(--background)]`}>
      <div className="mx-auto flex w-full max-w-[360px] flex-col gap-4">
        <div className="flex flex-col gap-5 rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-6 shadow-sm">
          <BrandMark as="h1" />
          <div
            role="group"
            aria-label="登录方式"
            className="grid grid-cols-2 gap-1 rounded-lg bg-black/5 p-1 dark:bg-white/10"
          >
            {MODES.map(([key, label]) => (
              <button
                key={key}
                type="button"
                aria-pressed={mode === key}
                onClick={() => switchTo(key)}
                className={
                  'h-8 rounded-md text-sm transition-colors focus-visible:outline-2 focus-visible:outline-[var(--accent)] ' +
                  (mode === key
                    ? 'bg-[var(--surface)] font-medium text-[var(--foreground)] shadow-sm'
                    : 'text-slate-600 hover:text-[var(--foreground)] dark:text-slate-300')
                }
              >
                {label}
              </button>
            ))}
          </div>
          <LoginForm mode={mode} onError={setError} onInfo={setInfo} />
          <div className="flex items-center gap-3 text-xs text-[var(--muted)]">
            <span className="h-px flex-1 bg-[var(--border)]" />或
            <span className="h-px flex-1 bg-[var(--border)]" />
          </div>
          <button type="button" className={secondaryButtonClass} onClick={startLark}>
            <MessageCircle aria-hidden size={16} />
            用飞书登录
          </button>
          {lark.waiting && (
            <p role="status" className="text-sm text-[var(--muted)]">
              等待飞书授权中…请在打开的页面完成确认{' '}
              <button
                type="button"
                onClick={lark.cancel}
                className="underline underline-offset-2 focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
              >
                取消
              </button>
            </p>
          )}
          {error && (
            <p role="alert" className={errorTextClass}>
              {error}
            </p>
          )}
          {info && (
            <p role="status" className={infoTextClass}>
              {info}
            </p>
          )}
        </div>
        <Link
          to="/"
          className="self-center text-sm text-[var(--muted)] hover:text-[var(--foreground)] focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
        >
          ← 返回首页
        </Link>
      </div>
    </main>
  );
}
