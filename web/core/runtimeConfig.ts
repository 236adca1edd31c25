import { useQuery } from '@tanstack/react-query';
import { serviceUrl } from './rpc/serviceUrl';

export const RUNTIME_CONFIG_PATH = '/api/public/runtime-config';

/**
 * The site settings the service publishes to every visitor. Every reader goes through the one
 * query below, so a page load asks once however many parts of the page want a setting.
 */
type RuntimeConfigAnswer = Readonly<Record<string, unknown>> | null;

const RUNTIME_CONFIG_KEY = ['runtime-config'] as const;

// Only a well-formed object carries settings; any other JSON means "none published". A failed
// status or a body that is not JSON is an error, and errors are not kept: the next reader that
// mounts (or the notice opening again) asks once more.
async function fetchRuntimeConfig(): Promise<RuntimeConfigAnswer> {
  const response = await fetch(serviceUrl(RUNTIME_CONFIG_PATH));
  if (!response.ok) throw new Error(`runtime configuration: HTTP ${response.status}`);
  const body: unknown = await response.json();
  return body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : null;
}

/**
 * One setting out of the shared answer; undefined while there is no answer. The settings change
 * rarely and only by staff, so an answer is kept for the page life; a failure is not retried on
 * its own, every reader keeps its default until an answer arrives.
 */
function useRuntimeSetting<T>(pick: (answer: RuntimeConfigAnswer) => T, enabled = true) {
  return useQuery({
    queryKey: RUNTIME_CONFIG_KEY,
    queryFn: fetchRuntimeConfig,
    select: pick,
    enabled,
    staleTime: Infinity,
    gcTime: Infinity,
    retry: false,
  }).data;
}

const pickCustomerService = (answer: RuntimeConfigAnswer): boolean | undefined => {
  const flag = answer?.customerServiceEnabled;
  return typeof flag === 'boolean' ? flag : undefined;
};

/**
 * Whether the chat widget may be shown. It starts enabled so the widget does not wait for the
 * service; only a boolean in the answer can turn it off, and failures stay silent.
 */
export function useCustomerServiceEnabled(): boolean {
  return useRuntimeSetting(pickCustomerService) ?? true;
}

// Staff may write the support account as a name, "@name" or the account's own t.me address.
const TELEGRAM_ADDRESS = /^(?:https?:\/\/)?(?:t|telegram)\.me\//i;

/** A Telegram user name as it may appear in a t.me address; anything else is not linked. */
export function telegramHandle(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const handle = value.trim().replace(TELEGRAM_ADDRESS, '').replace(/^@/, '');
  return /^[A-Za-z0-9_]{3,64}$/.test(handle) ? handle : null;
}

const pickSupportHandle = (answer: RuntimeConfigAnswer): string | null =>
  telegramHandle(answer?.supportTelegram);

/**
 * The shop's Telegram support account (`supportTelegram`) without its "@"; null while unknown,
 * not configured or not a user name. Asked for once `wanted` (the notice opens), unless another
 * reader has already brought the answer.
 */
export function useSupportHandle(wanted: boolean): string | null {
  return useRuntimeSetting(pickSupportHandle, wanted) ?? null;
}
