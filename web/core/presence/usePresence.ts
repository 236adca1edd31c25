import { useEffect } from 'react';
import { DEFAULT_LOCALE, LOCALE_STORAGE_KEY } from '../i18n/locales';
import { serviceUrl } from '../rpc/serviceUrl';
import { getVisitorId } from '../session/visitorId';
import { readStorage } from '../storage';
import { reverseGeocode, type Place } from './reverseGeocode';

export const PRESENCE_INTERVAL_MS = 30_000;

export interface PresenceReport {
  visitorId: string;
  email?: string;
  path: string;
  lat?: number;
  lng?: number;
  geoCountry?: string;
  place?: string;
}

interface Located extends Place {
  lat: number;
  lng: number;
}

function currentPath(): string {
  return window.location.hash || window.location.pathname;
}

export function buildPresenceReport(
  visitorId: string,
  email: string | undefined,
  located: Located | null,
  path: string = currentPath(),
): PresenceReport {
  const report: PresenceReport = { visitorId, path };
  if (email) report.email = email;
  if (located) Object.assign(report, located);
  return report;
}

function sendReport(report: PresenceReport): void {
  try {
    // keepalive lets the last report of a closing window still reach the service.
    void fetch(serviceUrl('/api/presence'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(report),
      keepalive: true,
    }).catch(() => {});
  } catch {
    // presence is best effort
  }
}

/**
 * Tells the service who is on which page, at once, every 30 s and on becoming visible again,
 * never while the window is hidden. A position, when the platform gives one, is looked up once
 * and rides along in every later report.
 */
export function usePresence(email: string | undefined): void {
  useEffect(() => {
    const visitorId = getVisitorId();
    if (!visitorId) return;
    let live = true;
    let located: Located | null = null;

    const send = () => {
      if (!live || document.visibilityState !== 'visible') return;
      sendReport(buildPresenceReport(visitorId, email, located));
    };
    const onVisibility = () => {
      if (document.visibilityState === 'visible') send();
    };

    send();
    const timer = window.setInterval(send, PRESENCE_INTERVAL_MS);
    document.addEventListener('visibilitychange', onVisibility);

    const geolocation = typeof navigator !== 'undefined' ? navigator.geolocation : undefined;
    if (geolocation && typeof geolocation.getCurrentPosition === 'function') {
      const language = readStorage(LOCALE_STORAGE_KEY) || DEFAULT_LOCALE;
      try {
        geolocation.getCurrentPosition(
          (position) => {
            if (!live) return;
            const { latitude, longitude } = position.coords;
            void reverseGeocode(latitude, longitude, language).then((place) => {
              if (!live) return;
              located = { lat: latitude, lng: longitude, ...place };
              send();
            });
          },
          () => {},
          { enableHighAccuracy: false, timeout: 10_000, maximumAge: 600_000 },
        );
      } catch {
        // a platform that throws instead of calling back is treated as a refusal
      }
    }

    return () => {
      live = false;
      window.clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [email]);
}
