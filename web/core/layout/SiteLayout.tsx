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
import { useCustomerServiceEnabled } from '../runtimeConfig';

/**
 * Frame of every storefront route; it stays mounted while the user moves between them. The
 * pieces of the desktop chrome that belong to the storefront (its sign-in dialog) come in from
 * whoever composes the page.
 */
export function SiteLayout({ chromeSlots }: { chromeSlots: DesktopChromeSlots }) {
  const navigate = useNavigate();
  const supportEnabled = useCustomerServiceEnabled();
  const { email } = useCustomerSession();
  usePresence(email || undefined);
  return (
    <UiKitProvider navigate={navigate}>
      <MobileAppHeader />
      <DesktopChromeSlotsProvider value={chromeSlots}>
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
