/**
 * Idempotency keys for paying requests. The service recognises a repeat of the same purchase by
 * its key (a retry after a lost answer, a resubmission after signing in) and never charges or
 * orders twice, so a purchase intent keeps its key for as long as what is bought stays the same.
 */

/** A fresh random key, from the page's cryptographic source. */
export function newIdempotencyKey(): string {
  const source = globalThis.crypto;
  if (typeof source?.randomUUID === 'function') return source.randomUUID();
  const bytes = source.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/**
 * One key per purchase intent: asked again for the same intent (a text naming everything that
 * is bought) it hands back the same key; a different intent gets a new one.
 */
export function createIntentKeys(makeKey: () => string = newIdempotencyKey) {
  let current: { intent: string; key: string } | null = null;
  return {
    keyFor(intent: string): string {
      if (current?.intent !== intent) current = { intent, key: makeKey() };
      return current.key;
    },
    forget(): void {
      current = null;
    },
  };
}
