import { lazy, Suspense } from 'react';
import { Outlet, useNavigate } from 'react-router';
import { SupportWidget } from '../chat/SupportWidget';
import { ConsoleGesture } from '../chrome/ConsoleGesture';
import { DesktopChrome } from '../chrome/DesktopChrome';
import { DesktopChromeSlotsProvider, type DesktopChromeSlots } from '../chrome/DesktopChromeSlots';
import { MobileAppHeader } from '../chrome/MobileAppHeader';
import { MobileTabBar } from '../chrome/MobileTabBar';
import { StatusBarSync } from '../chrome/StatusBarSync';
import { usePresence } from '../presence/usePresence';
import { useCustomerSession } from '../session/CustomerProvider';
import { ToastHost } from '../ToastHost';
import { UiKitProvider } from '../ui/UiKitProvider';
import { UpdateCheckOnStart } from '../update/UpdateCheckOnStart';
import { useCustomerServiceEnabled } from './useRuntimeConfig';

// The sign-in dialog (with its form) is a chunk of its own, fetched when the sidebar first
// draws its login button rather than with the first screen's script.
const SignInDialog = lazy(() =>
  import('../../shop/account/SignInDialog').then((m) => ({ default: m.SignInDialog })),
);

// The storefront's pieces in the desktop sidebar: its account menu signs in through this dialog.
const CHROME_SLOTS: DesktopChromeSlots = {
  adminSignedIn: false,
  renderSignInDialog: (props) => (
    <Suspense fallback={null}>
      <SignInDialog {...props} />
    </Suspense>
  ),
};

/** Frame of every storefront route; it stays mounted while the user moves between them. */
export function SiteLayout() {
  const navigate = useNavigate();
  const supportEnabled = useCustomerServiceEnabled();
  const { email } = useCustomerSession();
  usePresence(email || undefined);
  return (
    <UiKitProvider navigate={navigate}>
      <MobileAppHeader />
      <DesktopChromeSlotsProvider value={CHROME_SLOTS}>
        <DesktopChrome />
      </DesktopChromeSlotsProvider>
      <div className="site-column flex min-h-dvh flex-col">
        <div className="site-chrome-navbar" />
        <main className="site-main mx-auto w-full max-w-[88rem] flex-1 px-4 py-6 sm:px-6">
          <Outlet />
        </main>
        <div className="site-chrome-footer" />
      </div>
      {supportEnabled && <SupportWidget />}
      <MobileTabBar />
      <UpdateCheckOnStart />
      <StatusBarSync />
      <ConsoleGesture />
      <ToastHost />
    </UiKitProvider>
  );
}
