import { createContext, useContext, useMemo, type ReactNode } from 'react';

export interface CustomerSession {
  /** The signed-in customer's token; null while signed out. */
  token: string | null;
}

const CustomerContext = createContext<CustomerSession | null>(null);

export function CustomerProvider({ children }: { children: ReactNode }) {
  // Sign-in, the stored token and the "lumora:customer:changed" event are wired in here later;
  // until then every visitor is anonymous.
  const value = useMemo<CustomerSession>(() => ({ token: null }), []);
  return <CustomerContext.Provider value={value}>{children}</CustomerContext.Provider>;
}

export function useCustomerSession(): CustomerSession {
  const value = useContext(CustomerContext);
  if (!value) throw new Error('useCustomerSession 必须在 <CustomerProvider> 内使用');
  return value;
}
