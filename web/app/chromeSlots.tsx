import { lazy, Suspense } from 'react';
import type { DesktopChromeSlots } from '../core/chrome/DesktopChromeSlots';

// The sign-in dialog (with its form) is a chunk of its own, fetched when the sidebar first
// draws its login button rather than with the first screen's script.
const SignInDialog = lazy(() =>
  import('../shop/account/SignInDialog').then((m) => ({ default: m.SignInDialog })),
);

/** The storefront's pieces in the desktop sidebar: its account menu signs in through this dialog. */
export const STOREFRONT_CHROME_SLOTS: DesktopChromeSlots = {
  adminSignedIn: false,
  renderSignInDialog: (props) => (
    <Suspense fallback={null}>
      <SignInDialog {...props} />
    </Suspense>
  ),
};
