import { Outlet, useNavigate } from 'react-router';
import { SupportWidget } from '../chat/SupportWidget';
import { ConsoleGesture } from '../chrome/ConsoleGesture';
import { SiteColumn } from './SiteColumn';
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
      <SiteColumn>
        <Outlet />
      </SiteColumn>
      {supportEnabled && <SupportWidget />}
      <MobileTabBar />
      <UpdateCheckOnStart />
      <StatusBarSync />
      <ConsoleGesture />
      <ToastHost />
    </UiKitProvider>
  );
}
