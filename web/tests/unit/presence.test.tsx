import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { placeFromAnswer, reverseGeocodeEndpoint } from '../../core/presence/reverseGeocode';
import { usePresence } from '../../core/presence/usePresence';

type Geo = (ok: (p: GeolocationPosition) => void, fail: (e: unknown) => void) => void;

let visibility: DocumentVisibilityState = 'visible';

function setVisibility(state: DocumentVisibilityState) {
  visibility = state;
  document.dispatchEvent(new Event('visibilitychange'));
}

/** Records presence reports; geocoder requests answer with `geocoder` (an Error = unreachable). */
function stubNetwork(geocoder: unknown = { countryCode: 'cn', countryName: '中国', city: '上海' }) {
  const reports: Record<string, unknown>[] = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input);
    if (url.includes('/api/presence')) {
      expect(init).toMatchObject({ method: 'POST', keepalive: true });
      expect(init?.headers).toMatchObject({ 'Content-Type': 'application/json' });
      reports.push(JSON.parse(String(init?.body)));
      return new Response(null, { status: 204 });
    }
    if (geocoder instanceof Error) throw geocoder;
    return new Response(JSON.stringify(geocoder), { status: 200 });
  });
  vi.stubGlobal('fetch', fetchMock);
  return { reports, fetchMock };
}

function stubGeolocation(geo: Geo | undefined) {
  Object.defineProperty(navigator, 'geolocation', {
    configurable: true,
    value: geo ? { getCurrentPosition: geo } : undefined,
  });
}

const at =
  (latitude: number, longitude: number): Geo =>
  (ok) =>
    ok({ coords: { latitude, longitude } } as GeolocationPosition);

beforeEach(() => {
  vi.useFakeTimers();
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  window.location.hash = '#/orders/search';
});

afterEach(() => {
  vi.useRealTimers();
  stubGeolocation(undefined);
});

describe('usePresence', () => {
  it('reports at once, every 30 s, never while hidden, and at once on showing again', async () => {
    stubGeolocation(undefined);
    const { reports } = stubNetwork();
    const { unmount } = renderHook(() => usePresence('buyer@example.com'));
    expect(reports).toHaveLength(1);
    expect(reports[0]).toEqual({
      visitorId: expect.stringMatching(/.{8,}/),
      email: 'buyer@example.com',
      path: '#/orders/search',
    });
    await vi.advanceTimersByTimeAsync(29_999);
    expect(reports).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(reports).toHaveLength(2);
    setVisibility('hidden');
    await vi.advanceTimersByTimeAsync(90_000);
    expect(reports).toHaveLength(2);
    setVisibility('visible');
    expect(reports).toHaveLength(3);
    unmount();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(reports).toHaveLength(3);
  });

  it('adds the position and its names once geocoded, and reports straight away', async () => {
    stubGeolocation(at(31.23, 121.47));
    const { reports, fetchMock } = stubNetwork({
      countryCode: 'cn',
      countryName: '中国',
      principalSubdivision: '上海市',
      locality: '黄浦区',
    });
    localStorage.setItem('lumora:locale', 'en');
    renderHook(() => usePresence(undefined));
    await vi.advanceTimersByTimeAsync(0);
    expect(reports).toHaveLength(2);
    expect(reports[0]).not.toHaveProperty('lat');
    expect(reports[1]).toMatchObject({
      lat: 31.23,
      lng: 121.47,
      geoCountry: 'CN',
      place: '中国 · 上海市 · 黄浦区',
    });
    expect(reports[1]).not.toHaveProperty('email');
    const geocodeUrl = String(
      fetchMock.mock.calls.find(([u]) => !String(u).includes('presence'))![0],
    );
    expect(geocodeUrl).toContain('/data/reverse-geocode-client?');
    expect(new URL(geocodeUrl, 'http://x').searchParams.get('localityLanguage')).toBe('en');
    await vi.advanceTimersByTimeAsync(30_000);
    expect(reports[2]).toMatchObject({ lat: 31.23, geoCountry: 'CN' });
  });

  it.each<[string, Geo | undefined, unknown]>([
    ['geolocation refused', (_ok, fail) => fail({ code: 1 }), {}],
    ['no geolocation at all', undefined, {}],
  ])('%s: reports never carry a position', async (_name, geo) => {
    stubGeolocation(geo);
    const { reports } = stubNetwork();
    renderHook(() => usePresence(undefined));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(reports).toHaveLength(3);
    for (const report of reports) {
      expect(Object.keys(report).sort()).toEqual(['path', 'visitorId']);
    }
  });

  it('keeps the position with empty names when the geocoder is unreachable', async () => {
    stubGeolocation(at(35.68, 139.69));
    const { reports } = stubNetwork(new TypeError('Failed to fetch'));
    renderHook(() => usePresence(undefined));
    await vi.advanceTimersByTimeAsync(0);
    expect(reports.at(-1)).toMatchObject({ lat: 35.68, lng: 139.69, geoCountry: '', place: '' });
  });

  it('sends nothing when there is no visitor id (storage unavailable)', async () => {
    stubGeolocation(undefined);
    const { fetchMock } = stubNetwork();
    vi.stubGlobal('localStorage', undefined);
    renderHook(() => usePresence(undefined));
    await vi.advanceTimersByTimeAsync(60_000);
    vi.unstubAllGlobals();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('ignores failed reports', async () => {
    stubGeolocation(undefined);
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('offline')));
    renderHook(() => usePresence(undefined));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});

describe('reverse geocoding', () => {
  it.each<[string, unknown, { geoCountry: string; place: string }]>([
    [
      'city preferred over locality',
      {
        countryCode: 'jp',
        countryName: '日本',
        principalSubdivision: '東京都',
        city: '新宿区',
        locality: 'x',
      },
      { geoCountry: 'JP', place: '日本 · 東京都 · 新宿区' },
    ],
    [
      'empty parts left out',
      { countryCode: 'US', countryName: 'USA', city: '' },
      { geoCountry: 'US', place: 'USA' },
    ],
    ['nothing known', {}, { geoCountry: '', place: '' }],
    ['not an object', null, { geoCountry: '', place: '' }],
  ])('%s', (_name, answer, expected) => {
    expect(placeFromAnswer(answer)).toEqual(expected);
  });

  it.each([
    ['http://127.0.0.1:8787', 'http://127.0.0.1:8787/data/reverse-geocode-client'],
    ['https://geo.example/', 'https://geo.example/data/reverse-geocode-client'],
    [
      'http://127.0.0.1:8787/data/reverse-geocode-client',
      'http://127.0.0.1:8787/data/reverse-geocode-client',
    ],
  ])('setting %s → %s', (setting, endpoint) => {
    expect(reverseGeocodeEndpoint(setting)).toBe(endpoint);
  });
});
