import { useState } from 'react';
import { useNavigate } from 'react-router';
import { DesktopChrome } from '../core/chrome/DesktopChrome';
import { DesktopChromeSlotsProvider } from '../core/chrome/DesktopChromeSlots';
import { usePlatform } from '../core/platform';
import { RpcClientProvider } from '../core/rpc/RpcProvider';
import { ToastHost } from '../core/ToastHost';
import { UiKitProvider } from '../core/ui/UiKitProvider';
import './admin.css';
import { AdminMessagesProvider } from './i18n/AdminMessages';
import { LoginScreen } from './login/LoginScreen';
import { AdminAccountMenu } from './nav/AdminAccountMenu';
import { DesktopAdminNav } from './nav/DesktopAdminNav';
import { AdminRouteProvider } from './routes/AdminRouteProvider';
import { createAdminQueryClient, createAdminRpcClient } from './rpc/adminClient';
import { ConsoleShell } from './shell/ConsoleShell';
import { AdminSessionProvider, useAdminSession } from './session/AdminSessionProvider';

const SIGNED_IN_SLOTS = {
  adminSignedIn: true,
  adminNav: <DesktopAdminNav />,
  adminMenu: <AdminAccountMenu />,
};
const SIGNED_OUT_SLOTS = { adminSignedIn: false };

/** Signed out, the sign-in screen; signed in, the console, its panel state fresh each time. */
function ConsoleFrame() {
  const { isLoggedIn } = useAdminSession();
  const { isDesktopApp } = usePlatform();
  const body = isLoggedIn ? (
    <AdminRouteProvider>
      <ConsoleShell />
    </AdminRouteProvider>
  ) : (
    <LoginScreen />
  );
  return (
    <>
      <DesktopChromeSlotsProvider value={isLoggedIn ? SIGNED_IN_SLOTS : SIGNED_OUT_SLOTS}>
        <DesktopChrome />
      </DesktopChromeSlotsProvider>
      {isDesktopApp && isLoggedIn ? <div className="admin-desktop-root">{body}</div> : body}
    </>
  );
}

/** The staff console, loaded on demand for routes under /admin. */
export default function AdminEntry() {
  const navigate = useNavigate();
  // The console's own client and cache, kept while the console is mounted.
  const [parts] = useState(() => ({
    queryClient: createAdminQueryClient(),
    client: createAdminRpcClient(),
  }));
  return (
    <AdminMessagesProvider>
      <AdminSessionProvider queryClient={parts.queryClient}>
        <RpcClientProvider client={parts.client} queryClient={parts.queryClient}>
          <UiKitProvider navigate={navigate}>
            <div className="admin-shell">
              <ConsoleFrame />
            </div>
            <ToastHost />
          </UiKitProvider>
        </RpcClientProvider>
      </AdminSessionProvider>
    </AdminMessagesProvider>
  );
}
