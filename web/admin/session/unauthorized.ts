import { clearAdminSession } from './tokenStore';

type Listener = () => void;

const listeners = new Set<Listener>();

/**
 * Every answer that says the token is no good ends the console session here: the stored token
 * goes at once (so the next request does not carry it) and the mounted session, if any, drops
 * its state and its cache.
 */
export function reportUnauthorized(): void {
  clearAdminSession();
  for (const listener of [...listeners]) listener();
}

export function onUnauthorized(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
