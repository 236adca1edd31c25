import { useEffect, useState } from 'react';
import { RUNTIME_CONFIG_PATH } from '../../core/layout/useRuntimeConfig';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { telegramHandle } from './notice';

// The shop's Telegram support account is a site setting that comes with the runtime
// configuration as `supportTelegram`. It is asked for the first time the notice opens.
let pending: Promise<string | null> | null = null;

// An answer is kept for the page life, including one without a handle (none is configured). A
// failure is not: the service may have been briefly away, so the next opening asks again.
function loadHandle(): Promise<string | null> {
  pending ??= fetch(serviceUrl(RUNTIME_CONFIG_PATH))
    .then((response) => {
      if (!response.ok) throw new Error(`runtime configuration: HTTP ${response.status}`);
      return response.json() as Promise<unknown>;
    })
    .then((body) =>
      body && typeof body === 'object'
        ? telegramHandle((body as { supportTelegram?: unknown }).supportTelegram)
        : null,
    )
    .catch(() => {
      // Meanwhile the notice simply has no support line.
      pending = null;
      return null;
    });
  return pending;
}

/** Forgets the remembered answer (tests start from a clean page). */
export function resetSupportHandle(): void {
  pending = null;
}

/** The support handle without its "@", once `wanted`; null while unknown or not configured. */
export function useSupportHandle(wanted: boolean): string | null {
  const [handle, setHandle] = useState<string | null>(null);
  useEffect(() => {
    if (!wanted) return;
    let live = true;
    void loadHandle().then((value) => {
      if (live) setHandle(value);
    });
    return () => {
      live = false;
    };
  }, [wanted]);
  return handle;
}
