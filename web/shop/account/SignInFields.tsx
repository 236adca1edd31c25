import type { KeyboardEvent, ReactNode } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { Spinner } from '../product/Spinner';
import { inputClass, linkButtonClass, primaryButtonClass } from './accountStyles';
import { isPlainEnter } from './PasswordField';

interface FieldProps {
  value: string;
  onChange: (value: string) => void;
  /** Run on Enter; the action checks for itself whether it may go ahead. */
  onEnter: () => void;
  autoFocus?: boolean;
}

function enterRuns(onEnter: () => void) {
  return (event: KeyboardEvent<HTMLInputElement>) => {
    if (!isPlainEnter(event)) return;
    event.preventDefault();
    onEnter();
  };
}

export function EmailInput({ value, onChange, onEnter, autoFocus }: FieldProps) {
  const t = useTexts('account');
  return (
    <input
      type="email"
      value={value}
      placeholder={t('emailPlaceholder')}
      aria-label={t('email')}
      autoComplete="email"
      autoFocus={autoFocus}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={enterRuns(onEnter)}
      className={inputClass}
    />
  );
}

/** Digits only, at most six; the numeric keyboard on phones. */
export function CodeInput({ value, onChange, onEnter, autoFocus }: FieldProps) {
  const t = useTexts('account');
  return (
    <input
      type="text"
      inputMode="numeric"
      autoComplete="one-time-code"
      value={value}
      placeholder={t('codePlaceholder')}
      aria-label={t('code')}
      autoFocus={autoFocus}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={enterRuns(onEnter)}
      className={`${inputClass} tracking-[0.3em] tabular-nums`}
    />
  );
}

export function CodeSentLine({ email }: { email: string }) {
  const t = useTexts('account');
  return (
    <p role="status" className="text-sm text-muted">
      {t('codeSent', { email })}
    </p>
  );
}

export function ResendButton({
  seconds,
  enabled,
  onResend,
}: {
  seconds: number;
  enabled: boolean;
  onResend: () => void;
}) {
  const t = useTexts('account');
  return (
    <button type="button" disabled={!enabled} onClick={onResend} className={linkButtonClass}>
      {seconds > 0 ? t('resendCountdown', { sec: seconds }) : t('resendCode')}
    </button>
  );
}

export function SubmitButton({
  enabled,
  busy,
  onClick,
  children,
}: {
  enabled: boolean;
  busy: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      disabled={!enabled}
      aria-busy={busy || undefined}
      onClick={onClick}
      className={primaryButtonClass}
    >
      {busy && <Spinner />}
      {children}
    </button>
  );
}
