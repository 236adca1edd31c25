import { joinServiceUrl } from '../../core/rpc/serviceUrl';

export type DownloadSystem = 'windows' | 'macos' | 'android' | 'ios';

/** The cards, always in this order; the recommended one only moves on a narrow screen. */
export const DOWNLOAD_SYSTEMS: readonly DownloadSystem[] = ['windows', 'macos', 'android', 'ios'];

/**
 * The visitor's own system from the user agent, first match wins. Unlike the platform record
 * there is no touch-point rule: an iPad that calls itself a Mac is offered the Mac client.
 */
export function recommendedSystem(userAgent: string): DownloadSystem | null {
  const ua = userAgent.toLowerCase();
  if (ua.includes('android')) return 'android';
  if (/iphone|ipad|ipod/.test(ua)) return 'ios';
  if (ua.includes('windows')) return 'windows';
  if (ua.includes('macintosh') || ua.includes('mac os x')) return 'macos';
  return null;
}

/**
 * An absolute address as it is; anything else is a path on the service. The result is always
 * absolute (against `base`, the page's own address, when the service is the page's origin),
 * because a phone scanning its QR code has no page to resolve it against.
 */
export function resolveDownload(address: string | undefined, rpcUrl: string, base: string): string {
  if (!address) return '';
  if (/^https?:\/\//i.test(address)) return address;
  try {
    return new URL(joinServiceUrl(rpcUrl, address), base).href;
  } catch {
    return '';
  }
}

export interface ReleaseRecord {
  version: string;
  downloads: Partial<Record<string, string>>;
}

export const EMPTY_RELEASE: ReleaseRecord = { version: '', downloads: {} };

/** The members of the service's release record this page shows; anything odd reads as none. */
export function readReleaseRecord(answer: unknown): ReleaseRecord {
  if (answer === null || typeof answer !== 'object') return EMPTY_RELEASE;
  const { version, downloads } = answer as { version?: unknown; downloads?: unknown };
  const entries: Partial<Record<string, string>> = {};
  if (downloads !== null && typeof downloads === 'object') {
    for (const [os, address] of Object.entries(downloads)) {
      if (typeof address === 'string') entries[os] = address;
    }
  }
  return { version: typeof version === 'string' ? version : '', downloads: entries };
}
