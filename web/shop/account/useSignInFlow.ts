import { useState } from 'react';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import type { CodeSent, SignInResult } from '../../core/rpc/contract/account';
import type { RpcClientError } from '../../core/rpc/errors';
import { rpc } from '../../core/rpc/hooks';
import { writeCustomerToken } from '../../core/session';
import { toast } from '../../core/toast';
import {
  isCodeComplete,
  isPasswordLongEnough,
  isSignInEmail,
  keepCodeDigits,
  mailLocale,
} from './signInRules';
import { useResendCountdown } from './useResendCountdown';

export type SignInMode = 'login' | 'forgot';
export type SignInMethod = 'code' | 'password';
/** The field that should take the focus when it appears after something the user did. */
export type FocusTarget = 'code' | 'resetEmail' | 'loginEmail' | null;

export type SignInSuccess = (token: string, email: string) => void;

const showFailure = (error: RpcClientError) => toast.error(error.message);

/**
 * Everything the sign-in form holds and does. Each action checks its own conditions, so the
 * buttons and the Enter key obey the same rules. Service failures become toasts and leave the
 * form where it was, so the user can correct and retry.
 */
export function useSignInFlow(onSuccess?: SignInSuccess) {
  const t = useTexts('account');
  const { locale } = useLocale();
  const [mode, setMode] = useState<SignInMode>('login');
  const [method, setMethodState] = useState<SignInMethod>('code');
  const [codeStep, setCodeStep] = useState<'email' | 'code'>('email');
  const [resetStep, setResetStep] = useState<'email' | 'reset'>('email');
  const [email, setEmail] = useState('');
  const [code, setCodeState] = useState('');
  const [password, setPassword] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [sentTo, setSentTo] = useState('');
  const [focus, setFocus] = useState<FocusTarget>(null);
  const [countdown, restartCountdown] = useResendCountdown();

  const requestLoginCode = rpc.account.requestLoginCode.useMutation();
  const verifyLoginCode = rpc.account.verifyLoginCode.useMutation();
  const loginWithPassword = rpc.account.loginWithPassword.useMutation();
  const requestPasswordReset = rpc.account.requestPasswordReset.useMutation();
  const resetPassword = rpc.account.resetPassword.useMutation();

  const emailOk = isSignInEmail(email);
  const codeOk = isCodeComplete(code);

  const finish = (result: SignInResult, message: string) => {
    writeCustomerToken(result.token);
    toast.success(message);
    onSuccess?.(result.token, result.email);
  };

  const codeWasSent = (sent: CodeSent, next: () => void) => {
    const where = sent.email || email;
    setSentTo(where);
    next();
    setFocus('code');
    restartCountdown();
    toast.success(t('codeSent', { email: where }));
  };

  const canAskLoginCode = emailOk && !requestLoginCode.isPending;
  const askLoginCode = () => {
    if (!canAskLoginCode) return;
    requestLoginCode.mutate(
      { email, locale: mailLocale(locale) },
      { onSuccess: (sent) => codeWasSent(sent, () => setCodeStep('code')), onError: showFailure },
    );
  };

  const canVerify = codeOk && !verifyLoginCode.isPending;
  const verify = () => {
    if (!canVerify) return;
    verifyLoginCode.mutate(
      { email, code },
      { onSuccess: (result) => finish(result, t('loginSuccess')), onError: showFailure },
    );
  };

  const canLogInWithPassword = emailOk && password !== '' && !loginWithPassword.isPending;
  const logInWithPassword = () => {
    if (!canLogInWithPassword) return;
    loginWithPassword.mutate(
      { email, password },
      { onSuccess: (result) => finish(result, t('loginSuccess')), onError: showFailure },
    );
  };

  const canAskResetCode = emailOk && !requestPasswordReset.isPending;
  const askResetCode = () => {
    if (!canAskResetCode) return;
    requestPasswordReset.mutate(
      { email, locale: mailLocale(locale) },
      { onSuccess: (sent) => codeWasSent(sent, () => setResetStep('reset')), onError: showFailure },
    );
  };

  const canReset = codeOk && isPasswordLongEnough(newPassword) && !resetPassword.isPending;
  const reset = () => {
    if (!canReset) return;
    resetPassword.mutate(
      { email, code, newPassword },
      { onSuccess: (result) => finish(result, t('resetSuccess')), onError: showFailure },
    );
  };

  // Resending repeats the request of the current mode, once the countdown is over.
  const resendPending =
    mode === 'login' ? requestLoginCode.isPending : requestPasswordReset.isPending;
  const canResend = countdown === 0 && emailOk && !resendPending;
  const resend = () => {
    if (!canResend) return;
    if (mode === 'login') askLoginCode();
    else askResetCode();
  };

  return {
    mode,
    method,
    codeStep,
    resetStep,
    email,
    code,
    password,
    newPassword,
    sentTo,
    focus,
    countdown,
    busy: {
      loginCode: requestLoginCode.isPending,
      verify: verifyLoginCode.isPending,
      password: loginWithPassword.isPending,
      resetCode: requestPasswordReset.isPending,
      reset: resetPassword.isPending,
      resend: resendPending,
    },
    can: {
      askLoginCode: canAskLoginCode,
      verify: canVerify,
      logInWithPassword: canLogInWithPassword,
      askResetCode: canAskResetCode,
      reset: canReset,
      resend: canResend,
    },
    setEmail,
    setCode: (text: string) => setCodeState(keepCodeDigits(text)),
    setPassword,
    setNewPassword,
    setMethod: (next: SignInMethod) => {
      setMethodState(next);
      setFocus(null);
    },
    forgotPassword: () => {
      setMode('forgot');
      setResetStep('email');
      setFocus('resetEmail');
    },
    backToLogin: () => {
      setMode('login');
      setResetStep('email');
      setFocus('loginEmail');
    },
    askLoginCode,
    verify,
    logInWithPassword,
    askResetCode,
    reset,
    resend,
  };
}

export type SignInFlow = ReturnType<typeof useSignInFlow>;
