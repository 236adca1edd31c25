import type { ReactNode } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { useCustomerSession, type CustomerSession } from '../../core/session';
import { PulsingCard, SignInCard } from './SignInCard';

export type SessionView = 'loading' | 'in' | 'login';

/** What the account screens show: nothing definite while a present token is still being read. */
export function sessionView(session: CustomerSession): SessionView {
  if (!session.ready || (session.token !== '' && session.isLoading)) return 'loading';
  return session.isLoggedIn ? 'in' : 'login';
}

/**
 * Shows its content only to a signed-in customer; everyone else gets the sign-in form, and
 * the content appears as soon as they have signed in.
 */
export function SignInGate({ children }: { children: ReactNode }) {
  const t = useTexts('account');
  const view = sessionView(useCustomerSession());
  if (view === 'loading') return <PulsingCard />;
  if (view === 'in') return <>{children}</>;
  return <SignInCard title={t('loginRequired')} />;
}
