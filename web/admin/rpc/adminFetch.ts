import { serviceUrl } from '../../core/rpc/serviceUrl';
import { readAdminToken } from '../session/tokenStore';
import { reportUnauthorized } from '../session/unauthorized';

/** Thrown before anything is sent when a path would leave the service's own origin. */
export class ForeignAddressError extends Error {
  constructor(path: string) {
    super(`adminFetch only reaches the service's own /api/ paths, not ${path}`);
    this.name = 'ForeignAddressError';
  }
}

// Only the service's own plain paths: a relative "/api/..." path without a scheme, host or
// backslash tricks that a browser would resolve somewhere else.
const OWN_API_PATH = /^\/api\/[^\\]*$/;

function isOwnApiPath(path: string): boolean {
  return OWN_API_PATH.test(path) && !path.startsWith('//');
}

/**
 * Plain HTTP for the console's /api/ calls, carrying the admin token. Returns the raw answer for
 * the caller to decode; an answer of 401 signs the console out first.
 */
export async function adminFetch(path: string, init: RequestInit = {}): Promise<Response> {
  if (!isOwnApiPath(path)) throw new ForeignAddressError(path);
  const headers = new Headers(init.headers);
  const token = readAdminToken();
  if (token) headers.set('authorization', `Bearer ${token}`);
  const response = await fetch(serviceUrl(path), { ...init, headers });
  if (response.status === 401) reportUnauthorized();
  return response;
}
