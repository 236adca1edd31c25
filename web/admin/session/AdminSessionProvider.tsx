import type { QueryClient } from '@tanstack/react-query';
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from 'react';
import { requestSignIn, revokeOnService } from './signIn';
import {
  clearAdminSession,
  readAdminSession,
  writeAdminSession,
  type StoredAdminSession,
} from './tokenStore';
import { onUnauthorized } from './unauthorized';

export interface AdminSession {
  token: string;
  email: string;
  isLoggedIn: boolean;
  login: (username: string, password: string) => Promise<void>;
  loginWithCode: (email: string, code: string) => Promise<void>;
  adoptSession: (token: string, email: string) => void;
  logout: () => void;
}

const AdminSessionContext = createContext<AdminSession | null>(null);

const SIGNED_OUT: StoredAdminSession = { token: '', email: '' };

/**
 * The staff session of the console. Nothing checks the token on start: the first answer that
 * refuses it signs the console out.
 */
export function AdminSessionProvider({
  queryClient,
  children,
}: {
  /** The console's cache, emptied on every sign-out. */
  queryClient: QueryClient;
  children: ReactNode;
}) {
  const [session, setSession] = useState<StoredAdminSession>(readAdminSession);

  const adoptSession = useCallback((token: string, email: string) => {
    const next = { token, email };
    writeAdminSession(next);
    setSession(next);
  }, []);

  const dropSession = useCallback(() => {
    clearAdminSession();
    setSession(SIGNED_OUT);
    queryClient.clear();
  }, [queryClient]);

  const logout = useCallback(() => {
    revokeOnService(session.token);
    dropSession();
  }, [session.token, dropSession]);

  useEffect(() => onUnauthorized(dropSession), [dropSession]);

  const login = useCallback(
    async (username: string, password: string) => {
      const done = await requestSignIn({ username, password });
      adoptSession(done.token, done.email);
    },
    [adoptSession],
  );

  const loginWithCode = useCallback(
    async (email: string, code: string) => {
      const done = await requestSignIn({ email, code });
      adoptSession(done.token, done.email);
    },
    [adoptSession],
  );

  const value = useMemo<AdminSession>(
    () => ({
      token: session.token,
      email: session.email,
      isLoggedIn: session.token !== '',
      login,
      loginWithCode,
      adoptSession,
      logout,
    }),
    [session, login, loginWithCode, adoptSession, logout],
  );
  return <AdminSessionContext.Provider value={value}>{children}</AdminSessionContext.Provider>;
}

export function useAdminSession(): AdminSession {
  const value = useContext(AdminSessionContext);
  if (!value) throw new Error('useAdminSession 必须在 AdminSessionProvider 内使用');
  return value;
}
