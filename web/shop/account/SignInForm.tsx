import { Tabs } from 'radix-ui';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { linkButtonClass } from './accountStyles';
import { PasswordField } from './PasswordField';
import { CodeInput, CodeSentLine, EmailInput, ResendButton, SubmitButton } from './SignInFields';
import { useSignInFlow, type SignInFlow, type SignInSuccess } from './useSignInFlow';

export interface SignInFormProps {
  /** Called after the token is stored, with the token and the account's e-mail. */
  onSuccess?: SignInSuccess;
}

// Darker than the muted tone: the tab strip's tint would take that below readable contrast.
const tabClass =
  'flex-1 rounded-md px-3 py-2 text-sm font-medium text-slate-600 dark:text-slate-300 ' +
  'transition-colors ' +
  'hover:text-foreground data-[state=active]:bg-surface data-[state=active]:text-foreground ' +
  'data-[state=active]:shadow-sm focus-visible:outline-2 focus-visible:outline-accent';

function CodeLogin({ flow }: { flow: SignInFlow }) {
  const t = useTexts('account');
  if (flow.codeStep === 'email') {
    return (
      <div className="flex flex-col gap-3">
        <EmailInput value={flow.email} onChange={flow.setEmail} onEnter={flow.askLoginCode} />
        <SubmitButton
          enabled={flow.can.askLoginCode}
          busy={flow.busy.loginCode}
          onClick={flow.askLoginCode}
        >
          {t('sendCode')}
        </SubmitButton>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-3">
      <CodeSentLine email={flow.sentTo} />
      <CodeInput
        value={flow.code}
        onChange={flow.setCode}
        onEnter={flow.verify}
        autoFocus={flow.focus === 'code'}
      />
      <SubmitButton enabled={flow.can.verify} busy={flow.busy.verify} onClick={flow.verify}>
        {t('verifyLogin')}
      </SubmitButton>
      <div className="text-center">
        <ResendButton seconds={flow.countdown} enabled={flow.can.resend} onResend={flow.resend} />
      </div>
    </div>
  );
}

function PasswordLogin({ flow }: { flow: SignInFlow }) {
  const t = useTexts('account');
  return (
    <div className="flex flex-col gap-3">
      <EmailInput
        value={flow.email}
        onChange={flow.setEmail}
        onEnter={flow.logInWithPassword}
        autoFocus={flow.focus === 'loginEmail'}
      />
      <PasswordField
        value={flow.password}
        onChange={flow.setPassword}
        placeholder={t('passwordPlaceholder')}
        onEnter={flow.logInWithPassword}
      />
      <SubmitButton
        enabled={flow.can.logInWithPassword}
        busy={flow.busy.password}
        onClick={flow.logInWithPassword}
      >
        {t('loginWithPassword')}
      </SubmitButton>
      <div className="text-right">
        <button type="button" onClick={flow.forgotPassword} className={linkButtonClass}>
          {t('forgotPassword')}
        </button>
      </div>
    </div>
  );
}

function ForgotPassword({ flow }: { flow: SignInFlow }) {
  const t = useTexts('account');
  return (
    <div className="flex flex-col gap-3">
      <h3 className="text-base font-semibold">{t('resetTitle')}</h3>
      {flow.resetStep === 'email' ? (
        <>
          <p className="text-sm text-muted">{t('resetIntro')}</p>
          <EmailInput
            value={flow.email}
            onChange={flow.setEmail}
            onEnter={flow.askResetCode}
            autoFocus={flow.focus === 'resetEmail'}
          />
          <SubmitButton
            enabled={flow.can.askResetCode}
            busy={flow.busy.resetCode}
            onClick={flow.askResetCode}
          >
            {t('sendResetCode')}
          </SubmitButton>
        </>
      ) : (
        <>
          <CodeSentLine email={flow.sentTo} />
          <CodeInput
            value={flow.code}
            onChange={flow.setCode}
            onEnter={flow.reset}
            autoFocus={flow.focus === 'code'}
          />
          <PasswordField
            value={flow.newPassword}
            onChange={flow.setNewPassword}
            placeholder={t('newPasswordPlaceholder')}
            autoComplete="new-password"
            onEnter={flow.reset}
          />
          <SubmitButton enabled={flow.can.reset} busy={flow.busy.reset} onClick={flow.reset}>
            {t('resetSubmit')}
          </SubmitButton>
          <div className="text-center">
            <ResendButton
              seconds={flow.countdown}
              enabled={flow.can.resend}
              onResend={flow.resend}
            />
          </div>
        </>
      )}
      <div className="text-center">
        <button type="button" onClick={flow.backToLogin} className={linkButtonClass}>
          {t('backToLogin')}
        </button>
      </div>
    </div>
  );
}

/**
 * Sign-in by a mailed code or by password, and the password reset. What is typed lives only
 * while the form is mounted.
 */
export function SignInForm({ onSuccess }: SignInFormProps) {
  const t = useTexts('account');
  const flow = useSignInFlow(onSuccess);
  if (flow.mode === 'forgot') return <ForgotPassword flow={flow} />;
  return (
    <Tabs.Root
      value={flow.method}
      onValueChange={(value) => flow.setMethod(value === 'password' ? 'password' : 'code')}
    >
      <Tabs.List
        aria-label={t('loginMethod')}
        className="mb-4 flex gap-1 rounded-lg bg-black/5 p-1 dark:bg-white/10"
      >
        <Tabs.Trigger value="code" className={tabClass}>
          {t('tabCodeLogin')}
        </Tabs.Trigger>
        <Tabs.Trigger value="password" className={tabClass}>
          {t('tabPasswordLogin')}
        </Tabs.Trigger>
      </Tabs.List>
      <Tabs.Content
        value="code"
        className="rounded-lg focus-visible:outline-2 focus-visible:outline-offset-4 focus-visible:outline-accent"
      >
        <CodeLogin flow={flow} />
      </Tabs.Content>
      <Tabs.Content
        value="password"
        className="rounded-lg focus-visible:outline-2 focus-visible:outline-offset-4 focus-visible:outline-accent"
      >
        <PasswordLogin flow={flow} />
      </Tabs.Content>
    </Tabs.Root>
  );
}
