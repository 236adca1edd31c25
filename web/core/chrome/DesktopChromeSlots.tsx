import { createContext, useContext, type ReactNode } from 'react';

/** What the customer sign-in dialog needs from the account menu that opens it. */
export interface SignInDialogSlotProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onSuccess: () => void;
}

/**
 * Pieces the desktop chrome shows but does not own. The console hands in its navigation and
 * its account menu, and tells the chrome whether an administrator is signed in; whoever has the
 * sign-in dialog may hand it in too.
 */
export interface DesktopChromeSlots {
  adminSignedIn: boolean;
  adminNav?: ReactNode;
  adminMenu?: ReactNode;
  /** Without it, signing in from the sidebar leads to the account page. */
  renderSignInDialog?: (props: SignInDialogSlotProps) => ReactNode;
}

const NO_SLOTS: DesktopChromeSlots = { adminSignedIn: false };

const SlotsContext = createContext<DesktopChromeSlots>(NO_SLOTS);

export function DesktopChromeSlotsProvider({
  value,
  children,
}: {
  value: DesktopChromeSlots;
  children: ReactNode;
}) {
  return <SlotsContext.Provider value={value}>{children}</SlotsContext.Provider>;
}

export function useDesktopChromeSlots(): DesktopChromeSlots {
  return useContext(SlotsContext);
}

const CollapsedContext = createContext(false);

/** Tells the pieces handed in as slots whether the sidebar around them is collapsed. */
export const SidebarCollapsedProvider = CollapsedContext.Provider;

export function useSidebarCollapsed(): boolean {
  return useContext(CollapsedContext);
}
