import { readStorage, writeStorage } from '../storage';

export const VISITOR_ID_KEY = 'lumora:visitorId';

function newVisitorId(): string {
  try {
    if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  } catch {
    // fall through to the time-based form
  }
  return `v-${Date.now()}-${Math.random().toString(36).slice(2, 10)}`;
}

/**
 * This installation's visitor id, created on first use. Empty when storage is unavailable: an
 * id that changes on every start would count one visitor many times, so presence then stays off.
 */
export function getVisitorId(): string {
  const stored = readStorage(VISITOR_ID_KEY);
  if (stored) return stored;
  const id = newVisitorId();
  writeStorage(VISITOR_ID_KEY, id);
  return readStorage(VISITOR_ID_KEY) === id ? id : '';
}
