import { lazy, Suspense } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { BackToAccountHeader } from './BackToAccountHeader';
import { SignInGate } from './SignInGate';

// The form brings the payment dialog, QR drawing and the currency list: a chunk of its own, so
// the first load of the shop does not carry them.
const RechargeForm = lazy(() => import('./recharge/RechargeForm'));

function FormPlaceholder() {
  return <div aria-busy="true" className="h-96 animate-pulse rounded-2xl bg-border/60" />;
}

/** Topping up the customer's dollar balance. */
export function RechargeScreen() {
  const t = useTexts('account');
  return (
    <section data-screen="recharge" className="mx-auto flex max-w-xl flex-col gap-4 py-6">
      <BackToAccountHeader heading={t('rechargeTitle')} />
      <SignInGate>
        <Suspense fallback={<FormPlaceholder />}>
          <RechargeForm />
        </Suspense>
      </SignInGate>
    </section>
  );
}
