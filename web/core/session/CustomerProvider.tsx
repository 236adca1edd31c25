import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from 'react';
import { rpc } from '../rpc/hooks';
import type { AccountMe } from '../rpc/contract/account';
import { rpcErrorCode } from '../rpc/errors';
import { removeStorage, writeStorage } from '../storage';
import { CUSTOMER_CHANGED_EVENT, CUSTOMER_TOKEN_KEY, readCustomerToken } from './customerToken';

export interface CustomerAccount {
  email: string;
  /** US dollars. */
  balance: number;
  emailVerified: boolean;
  hasPassword: boolean;
}

export interface CustomerContextValue {
  /** The session token; empty text while signed out. */
  token: string;
  isLoggedIn: boolean;
  /** True while the first answer for the current token is awaited. */
  loading: boolean;
  account: CustomerAccount | null;
  setToken: (token: string) => void;
  logout: () => void;
  refetch: () => void;
}

const CustomerContext = createContext<CustomerContextValue | null>(null);

export function toCustomerAccount(me: AccountMe): CustomerAccount {
  return {
    email: me.email ?? '',
    balance: typeof me.balance === 'number' ? me.balance : 0,
    emailVerified: me.emailVerified === true,
    hasPassword: me.hasPassword === true,
  };
}

export function CustomerProvider({ children }: { children: ReactNode }) {
  const [token, replaceToken] = useState(readCustomerToken);
  const me = rpc.account.me.useQuery(
    { sessionToken: token },
    // A rejected token simply means signed out; asking again would not change the answer.
    { enabled: token !== '', retry: false },
  );
  const { mutate: sendLogout } = rpc.account.logout.useMutation();

  const setToken = useCallback((next: string) => {
    if (next) writeStorage(CUSTOMER_TOKEN_KEY, next);
    else removeStorage(CUSTOMER_TOKEN_KEY);
    replaceToken(next);
  }, []);

  const logout = useCallback(() => {
    // The service is told without waiting: signing out locally must not depend on it.
    if (token) sendLogout({ sessionToken: token });
    setToken('');
  }, [token, sendLogout, setToken]);

  const { refetch: refetchMe } = me;
  const refetch = useCallback(() => {
    if (token) void refetchMe();
  }, [token, refetchMe]);

  // The cache keeps the last good answer when a later read fails. A network failure leaves the
  // customer signed in on it, but a refusal of a token that worked before means it expired or was
  // revoked: from then on the customer is shown signed out, as for a token refused from the start.
  // The token itself stays stored until the next sign-in or logout, like any refused token.
  const refused = me.isError && rpcErrorCode(me.error) === 'UNAUTHORIZED';
  const account = useMemo(
    () => (token && me.data && !refused ? toCustomerAccount(me.data) : null),
    [token, me.data, refused],
  );

  const value = useMemo<CustomerContextValue>(
    () => ({
      token,
      isLoggedIn: account !== null,
      loading: token !== '' && me.isLoading,
      account,
      setToken,
      logout,
      refetch,
    }),
    [token, account, me.isLoading, setToken, logout, refetch],
  );

  return <CustomerContext.Provider value={value}>{children}</CustomerContext.Provider>;
}

export function useCustomer(): CustomerContextValue {
  const value = useContext(CustomerContext);
  if (!value) throw new Error('useCustomer 必须在 CustomerProvider 内使用');
  return value;
}

export interface CustomerSession {
  ready: true;
  token: string;
  isLoggedIn: boolean;
  account: CustomerAccount | null;
  /** US dollars; 0 while signed out. */
  balance: number;
  /** Empty while signed out. */
  email: string;
  isLoading: boolean;
  refetch: () => void;
  login: (token: string) => void;
  logout: () => void;
}

/**
 * The signed-in customer for screens. Each user also keeps the provider in step with the stored
 * token, so a sign-in in another window, or through `writeCustomerToken` here, shows at once.
 */
export function useCustomerSession(): CustomerSession {
  const customer = useCustomer();
  const { token, setToken } = customer;

  useEffect(() => {
    const sync = () => {
      const stored = readCustomerToken();
      if (stored !== token) setToken(stored);
    };
    const onStorage = (event: StorageEvent) => {
      if (event.key === CUSTOMER_TOKEN_KEY || event.key === null) sync();
    };
    window.addEventListener('storage', onStorage);
    window.addEventListener(CUSTOMER_CHANGED_EVENT, sync);
    return () => {
      window.removeEventListener('storage', onStorage);
      window.removeEventListener(CUSTOMER_CHANGED_EVENT, sync);
    };
  }, [token, setToken]);

  return useMemo(
    () => ({
      ready: true,
      token: customer.token,
      isLoggedIn: customer.isLoggedIn,
      account: customer.account,
      balance: customer.account?.balance ?? 0,
      email: customer.account?.email ?? '',
      isLoading: customer.loading,
      refetch: customer.refetch,
      login: customer.setToken,
      logout: customer.logout,
    }),
    [customer],
  );
}
