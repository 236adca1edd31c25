import { createContext, useContext, type ReactNode } from 'react';
import type { NavigateFunction } from 'react-router';

interface UiKit {
  /** In-page navigation for kit pieces that render links outside a route element. */
  navigate: NavigateFunction | null;
}

const UiKitContext = createContext<UiKit>({ navigate: null });

export function UiKitProvider({
  navigate,
  children,
}: {
  navigate: NavigateFunction;
  children: ReactNode;
}) {
  return <UiKitContext.Provider value={{ navigate }}>{children}</UiKitContext.Provider>;
}

export function useUiKit(): UiKit {
  return useContext(UiKitContext);
}
