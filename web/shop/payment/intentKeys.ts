import { newIdempotencyKey } from '../../core/idempotencyKey';

/**
 * Idempotency keys for paying requests. The service recognises a repeat of the same purchase by
 * its key (a retry after a lost answer, a resubmission after signing in) and never charges or
 * orders twice, so a purchase intent keeps its key for as long as what is bought stays the same.
 */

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
