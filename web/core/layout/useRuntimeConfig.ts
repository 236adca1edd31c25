import { useEffect, useState } from 'react';
import { serviceUrl } from '../rpc/serviceUrl';

export const RUNTIME_CONFIG_PATH = '/api/public/runtime-config';

/**
 * Whether the chat widget may be shown. It starts enabled so the widget does not wait for the
 * service; only a well-formed answer can turn it off, and failures stay silent.
 */
export function useCustomerServiceEnabled(): boolean {
  const [enabled, setEnabled] = useState(true);
  useEffect(() => {
    let live = true;
    fetch(serviceUrl(RUNTIME_CONFIG_PATH))
      .then((response) => (response.ok ? response.json() : undefined))
      .then((body: unknown) => {
        if (!live || body == null || typeof body !== 'object') return;
        const flag = (body as { customerServiceEnabled?: unknown }).customerServiceEnabled;
        if (typeof flag === 'boolean') setEnabled(flag);
      })
      .catch(() => {
        // The widget simply stays as it is.
      });
    return () => {
      live = false;
    };
  }, []);
  return enabled;
}
