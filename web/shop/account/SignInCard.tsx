import { useTexts } from '../../core/i18n/LocaleProvider';
import { cardClass } from './accountStyles';
import { SignInForm } from './SignInForm';

/** A card with a heading, the sign-in subtitle and the sign-in form. */
export function SignInCard({ title }: { title: string }) {
  const t = useTexts('account');
  return (
    <section aria-label={title} className={`${cardClass} mx-auto w-full max-w-md`}>
      <h2 className="text-lg font-semibold tracking-tight">{title}</h2>
      <p className="mt-1 mb-5 text-sm text-muted">{t('loginSubtitle')}</p>
      <SignInForm />
    </section>
  );
}

/** A pulsing stand-in while the session is being read. */
export function PulsingCard({ className = 'h-48' }: { className?: string }) {
  return (
    <div
      aria-busy="true"
      data-testid="account-placeholder"
      className={`${className} animate-pulse rounded-2xl border border-border bg-surface`}
    >
      <div className="m-5 h-4 w-1/3 rounded bg-border" />
      <div className="mx-5 mt-6 h-3 w-2/3 rounded bg-border" />
    </div>
  );
}
