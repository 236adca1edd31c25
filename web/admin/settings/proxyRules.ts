// The proxy card's form: defaults, the stored values as text, and the checks before sending.
import type { ProxyConfig, ProxyScopes, ProxySettings } from '../../core/rpc/contract/settings';

export const PROXY_SCOPE_DEFAULTS: ProxyScopes = {
  accsmarket: true,
  buyaccs: true,
  pet: false,
  agent: false,
  translate: false,
  payment: false,
  skill_import: false,
};

export interface ProxyForm {
  enabled: boolean;
  pool: string;
  cooldownMs: string;
  maxFailures: string;
  cf1106MaxRetries: string;
  scopes: ProxyScopes;
}

export const PROXY_BOUNDS = {
  cooldownMs: [0, 86_400_000],
  maxFailures: [1, 50],
  cf1106MaxRetries: [-1, 1000],
} as const;

/** The form for a stored configuration, or the defaults while none has arrived. */
export function proxyFormOf(config: ProxyConfig = {}): ProxyForm {
  return {
    enabled: config.enabled ?? false,
    // Masked addresses (user:••••@host) are shown as they come; sent back unchanged, the service
    // keeps the stored password.
    pool: (config.pool ?? []).join('\n'),
    cooldownMs: String(config.cooldownMs ?? 600_000),
    maxFailures: String(config.maxFailures ?? 1),
    cf1106MaxRetries: String(config.cf1106MaxRetries ?? 5),
    scopes: { ...PROXY_SCOPE_DEFAULTS, ...config.scopes },
  };
}

/** The pool text split at line breaks and commas, trimmed, blanks dropped. */
export const splitPool = (text: string) =>
  text
    .split(/[\n,]/)
    .map((entry) => entry.trim())
    .filter(Boolean);

function whole(text: string, [low, high]: readonly [number, number]): number | null {
  if (!/^-?\d+$/.test(text.trim())) return null;
  const value = Number(text.trim());
  return value >= low && value <= high ? value : null;
}

/** What Save sends, or null when a number is missing or out of its bounds. */
export function proxyToSend(form: ProxyForm): ProxySettings | null {
  const cooldownMs = whole(form.cooldownMs, PROXY_BOUNDS.cooldownMs);
  const maxFailures = whole(form.maxFailures, PROXY_BOUNDS.maxFailures);
  const cf1106MaxRetries = whole(form.cf1106MaxRetries, PROXY_BOUNDS.cf1106MaxRetries);
  if (cooldownMs === null || maxFailures === null || cf1106MaxRetries === null) return null;
  return {
    enabled: form.enabled,
    pool: splitPool(form.pool),
    cooldownMs,
    maxFailures,
    cf1106MaxRetries,
    scopes: form.scopes,
  };
}
