import { config } from '../config';

export const REVERSE_GEOCODE_PATH = '/data/reverse-geocode-client';

/** Where the reverse-geocoding service answers; the setting may name the service or the path. */
export function reverseGeocodeEndpoint(setting: string = config.geocodeUrl): string {
  const base = setting.replace(/\/+$/, '');
  return base.endsWith(REVERSE_GEOCODE_PATH) ? base : base + REVERSE_GEOCODE_PATH;
}

export interface Place {
  /** ISO country code in capitals, or empty. */
  geoCountry: string;
  /** Country, region and city joined by " · ", or empty. */
  place: string;
}

export const NO_PLACE: Readonly<Place> = Object.freeze({ geoCountry: '', place: '' });

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** Reads the service's answer; missing or odd members simply drop out of the place name. */
export function placeFromAnswer(answer: unknown): Place {
  const a = (answer ?? {}) as Record<string, unknown>;
  const city = text(a.city) || text(a.locality);
  return {
    geoCountry: text(a.countryCode).toUpperCase(),
    place: [text(a.countryName), text(a.principalSubdivision), city].filter(Boolean).join(' · '),
  };
}

/** Names a position in the given language; any failure gives no names, never an error. */
export async function reverseGeocode(
  latitude: number,
  longitude: number,
  language: string,
  endpoint: string = reverseGeocodeEndpoint(),
): Promise<Place> {
  try {
    const query = new URLSearchParams({
      latitude: String(latitude),
      longitude: String(longitude),
      localityLanguage: language,
    });
    const response = await fetch(`${endpoint}?${query.toString()}`);
    if (!response.ok) return NO_PLACE;
    return placeFromAnswer(await response.json());
  } catch {
    return NO_PLACE;
  }
}
