import { useId, useState } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { rpc } from '../../core/rpc/hooks';
import { useCustomerSession } from '../../core/session';
import { toast } from '../../core/toast';
import { cardClass } from './accountStyles';
import { BackToAccountHeader } from './BackToAccountHeader';
import { PasswordField } from './PasswordField';
import { SubmitButton } from './SignInFields';
import { SignInGate } from './SignInGate';
import { isPasswordLongEnough } from './signInRules';

/** Sets a first password, or changes it after proving the current one. */
function PasswordForm() {
  const t = useTexts('account');
  const { account, token, refetch } = useCustomerSession();
  const change = account?.hasPassword === true;
  const [current, setCurrent] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const save = rpc.account.setPassword.useMutation();
  const titleId = useId();

  const canSave =
    isPasswordLongEnough(password) &&
    isPasswordLongEnough(confirmation) &&
    (!change || current !== '') &&
    !save.isPending;

  // Enter in the confirmation gets here even while the button is disabled, so the checks that
  // explain themselves come first.
  const submit = () => {
    if (save.isPending) return;
    if (!isPasswordLongEnough(password)) {
      toast.error(t('passwordTooShort'));
      return;
    }
    if (password !== confirmation) {
      toast.error(t('passwordMismatch'));
      return;
    }
    if (change && current === '') return;
    save.mutate(
      {
        sessionToken: token,
        newPassword: password,
        ...(change ? { currentPassword: current } : {}),
      },
      {
        onSuccess: () => {
          toast.success(t('passwordSaved'));
          setCurrent('');
          setPassword('');
          setConfirmation('');
          // The account now has a password: the form turns into the change variant.
          refetch();
        },
        onError: (error) => toast.error(error.message),
      },
    );
  };

  return (
    <section aria-labelledby={titleId} className={cardClass}>
      <h2 id={titleId} className="text-lg font-semibold tracking-tight">
        {change ? t('changePasswordTitle') : t('setPasswordTitle')}
      </h2>
      <p className="mt-1 mb-5 text-sm text-muted">
        {change ? t('changePasswordDesc') : t('setPasswordDesc')}
      </p>
      <div className="flex flex-col gap-3">
        {change && (
          <PasswordField
            value={current}
            onChange={setCurrent}
            placeholder={t('currentPasswordPlaceholder')}
          />
        )}
        <PasswordField
          value={password}
          onChange={setPassword}
          placeholder={t('newPasswordPlaceholder')}
          autoComplete="new-password"
        />
        <PasswordField
          value={confirmation}
          onChange={setConfirmation}
          placeholder={t('confirmPasswordPlaceholder')}
          autoComplete="new-password"
          onEnter={submit}
        />
        <SubmitButton enabled={canSave} busy={save.isPending} onClick={submit}>
          {t('savePassword')}
        </SubmitButton>
      </div>
    </section>
  );
}

/** The security page: the login password of the signed-in customer. */
export function SecurityScreen() {
  const t = useTexts('account');
  return (
    <section data-screen="security" className="mx-auto flex max-w-xl flex-col gap-6">
      <BackToAccountHeader heading={t('securityTitle')} />
      <SignInGate>
        <PasswordForm />
      </SignInGate>
    </section>
  );
}
