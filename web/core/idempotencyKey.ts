/**
 * A fresh random key naming one action, for the service to recognise a repeat of it (a double
 * click, a retry after a lost answer) and answer it with the first result instead of acting again.
 * A page served without TLS has no `randomUUID`, so the key is then drawn from the same source.
 */
export function newIdempotencyKey(): string {
  const source = globalThis.crypto;
  if (typeof source?.randomUUID === 'function') return source.randomUUID();
  const bytes = source.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}
