import { serviceUrl } from '../../core/rpc/serviceUrl';

/**
 * Asks the service to settle a payment with its provider: a plain JSON POST whose answer does not
 * matter. It never fails: the next status read tells the truth either way.
 */
export async function postSettle(path: string, body: Record<string, unknown>): Promise<void> {
  try {
    await fetch(serviceUrl(path), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
  } catch {
    // Ignored on purpose; see above.
  }
}
