import { detectPlatform, type PlatformOs, type PlatformShell } from '../platform';
import { serviceUrl } from '../rpc/serviceUrl';
import { hostBridge, mobilePlugins } from './bridges';
import { writeUpdateState } from './updateState';
import { isNewerVersion } from './version';
import { PATHS } from '../nav/paths';

export const APP_VERSION_PATH = '/api/app/version';
/** Where the page sends people when no installer address is known for their system. */
export const DOWNLOAD_ROUTE = PATHS.download;

function asText(value: unknown): string | null {
  if (value == null) return null;
  const text = String(value);
  return text === '' ? null : text;
}

/** The running client's version as its shell reports it; null when it cannot say. */
export async function getHostVersion(shell: PlatformShell): Promise<string | null> {
  try {
    if (shell === 'desktopShell') {
      const getVersion = hostBridge()?.app?.getVersion;
      return typeof getVersion === 'function' ? asText(await getVersion()) : null;
    }
    const getInfo = mobilePlugins()?.App?.getInfo;
    return typeof getInfo === 'function' ? asText((await getInfo())?.version) : null;
  } catch {
    return null;
  }
}

export interface OfferedRelease {
  latest: string | null;
  downloadUrl: string;
  notes: string;
}

function member(record: unknown, key: string): unknown {
  return record !== null && typeof record === 'object'
    ? (record as Record<string, unknown>)[key]
    : undefined;
}

function nonEmptyText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** What the service's release record offers to a client on `os`. */
export function readRelease(answer: unknown, os: PlatformOs): OfferedRelease {
  if (answer === null || typeof answer !== 'object' || Array.isArray(answer)) {
    throw new Error('malformed release record');
  }
  const latest =
    nonEmptyText(member(member(answer, 'versions'), os)) ?? nonEmptyText(member(answer, 'version'));
  const dl = nonEmptyText(member(member(answer, 'downloads'), os)) ?? '';
  let downloadUrl: string = DOWNLOAD_ROUTE;
  if (dl.startsWith('http')) downloadUrl = dl;
  else if (dl !== '') downloadUrl = serviceUrl(dl);
  return { latest, downloadUrl, notes: nonEmptyText(member(answer, 'notes')) ?? '' };
}

async function runCheck(shell: PlatformShell, os: PlatformOs): Promise<void> {
  try {
    const current = await getHostVersion(shell);
    // The release record changes under the same address; a cached copy would hide it.
    const response = await fetch(serviceUrl(APP_VERSION_PATH), { cache: 'no-store' });
    if (!response.ok) throw new Error(`release record: HTTP ${response.status}`);
    const release = readRelease(await response.json(), os);
    if (!current) {
      // The service's answer is kept so the card can still point at the download page.
      writeUpdateState({
        status: 'unsupported',
        ...release,
        updateAvailable: false,
        lastCheckedAt: Date.now(),
      });
      return;
    }
    const newer = release.latest !== null && isNewerVersion(release.latest, current);
    writeUpdateState({
      status: newer ? 'available' : 'current',
      current,
      ...release,
      updateAvailable: newer,
      lastCheckedAt: Date.now(),
    });
  } catch {
    // What an earlier check learned stays; only the outcome of this one changes.
    writeUpdateState({ status: 'error', lastCheckedAt: Date.now() });
  }
}

let inFlight: Promise<void> | null = null;

/**
 * Asks the service for the newest client and compares it with the running one. Callers that
 * arrive while a check runs share it, so a burst of them sends one request. Never rejects.
 */
export function checkForUpdate(): Promise<void> {
  if (inFlight) return inFlight;
  const { isNativeApp, shell, os } = detectPlatform();
  if (!isNativeApp || (shell !== 'desktopShell' && shell !== 'mobileShell')) {
    writeUpdateState({ status: 'unsupported', updateAvailable: false });
    return Promise.resolve();
  }
  writeUpdateState({ status: 'checking' });
  const check = runCheck(shell, os).finally(() => {
    inFlight = null;
  });
  inFlight = check;
  return check;
}
