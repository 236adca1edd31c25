import { readStorage, removeStorage, writeStorage } from '../../core/storage';

// The console's session outlives the tab; these two keys are all that is kept of it.
export const ADMIN_TOKEN_KEY = 'lumora:admin:token';
export const ADMIN_EMAIL_KEY = 'lumora:admin:email';

export interface StoredAdminSession {
  token: string;
  email: string;
}

/** The stored session; an unreadable store counts as signed out. */
export function readAdminSession(): StoredAdminSession {
  return {
    token: readStorage(ADMIN_TOKEN_KEY) ?? '',
    email: readStorage(ADMIN_EMAIL_KEY) ?? '',
  };
}

/** Read at the moment a request is built, so a sign-out in another tab stops sending it. */
export function readAdminToken(): string {
  return readStorage(ADMIN_TOKEN_KEY) ?? '';
}

export function writeAdminSession({ token, email }: StoredAdminSession): void {
  writeStorage(ADMIN_TOKEN_KEY, token);
  writeStorage(ADMIN_EMAIL_KEY, email);
}

export function clearAdminSession(): void {
  removeStorage(ADMIN_TOKEN_KEY);
  removeStorage(ADMIN_EMAIL_KEY);
}

/** The request header that carries the token, or none when there is no token. */
export function adminAuthHeader(token: string = readAdminToken()): Record<string, string> {
  return token ? { authorization: `Bearer ${token}` } : {};
}
