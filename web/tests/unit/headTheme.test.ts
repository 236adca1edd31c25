import { afterEach, describe, expect, it, vi } from 'vitest';
import indexHtml from '../../index.html?raw';
import { resolveHeadTheme, type ResolvedTheme } from '../../core/theme/rule';

// The inline head script and the TypeScript rule are two copies of one rule; every case below
// runs against both so that they cannot drift apart.

const THROWS = Symbol('throws');
const MISSING = Symbol('missing');

const BROWSER = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15';
const NATIVE = `${BROWSER} LumoraApp/1.0 (desktop; macos)`;

interface Case {
  stored: string | null | typeof THROWS;
  ua: string | typeof THROWS;
  prefersDark: boolean | typeof MISSING;
  time: [hour: number, minute: number];
  expected: ResolvedTheme;
}

const cases: [string, Case][] = [
  [
    'stored dark wins in a browser at noon',
    { stored: 'dark', ua: BROWSER, prefersDark: false, time: [12, 0], expected: 'dark' },
  ],
  [
    'stored light wins over a dark system',
    { stored: 'light', ua: NATIVE, prefersDark: true, time: [22, 0], expected: 'light' },
  ],
  [
    'stored dark ignores a light system',
    { stored: 'dark', ua: NATIVE, prefersDark: false, time: [12, 0], expected: 'dark' },
  ],
  [
    'native app follows a dark system',
    { stored: null, ua: NATIVE, prefersDark: true, time: [12, 0], expected: 'dark' },
  ],
  [
    'native app follows a light system at night',
    { stored: null, ua: NATIVE, prefersDark: false, time: [23, 0], expected: 'light' },
  ],
  [
    'native app without the query is light',
    { stored: null, ua: NATIVE, prefersDark: MISSING, time: [23, 0], expected: 'light' },
  ],
  [
    'browser at 17:59 is light',
    { stored: null, ua: BROWSER, prefersDark: true, time: [17, 59], expected: 'light' },
  ],
  [
    'browser at 18:00 is dark',
    { stored: null, ua: BROWSER, prefersDark: false, time: [18, 0], expected: 'dark' },
  ],
  [
    'browser at 5:59 is dark',
    { stored: null, ua: BROWSER, prefersDark: false, time: [5, 59], expected: 'dark' },
  ],
  [
    'browser at 6:00 is light',
    { stored: null, ua: BROWSER, prefersDark: true, time: [6, 0], expected: 'light' },
  ],
  [
    'an unknown stored value counts as absent',
    { stored: 'system', ua: BROWSER, prefersDark: false, time: [20, 0], expected: 'dark' },
  ],
  [
    'stored values are case-sensitive',
    { stored: 'DARK', ua: BROWSER, prefersDark: true, time: [12, 0], expected: 'light' },
  ],
  [
    'unreadable storage counts as absent',
    { stored: THROWS, ua: NATIVE, prefersDark: true, time: [12, 0], expected: 'dark' },
  ],
  [
    'unreadable user agent is not native (day)',
    { stored: null, ua: THROWS, prefersDark: true, time: [12, 0], expected: 'light' },
  ],
  [
    'unreadable user agent is not native (night)',
    { stored: null, ua: THROWS, prefersDark: false, time: [2, 0], expected: 'dark' },
  ],
];

function inlineScript(): string {
  const scripts = [...indexHtml.matchAll(/<script>([\s\S]*?)<\/script>/g)];
  expect(scripts).toHaveLength(1);
  return scripts[0][1];
}

function fail(): never {
  throw new Error('denied');
}

function override(target: object, key: string, get: () => unknown): void {
  Object.defineProperty(target, key, { configurable: true, get });
}

/** Installs the case's storage, user agent, colour-scheme query and clock on the page. */
function installEnvironment(c: Case): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2025, 5, 15, c.time[0], c.time[1]));
  const storage = { getItem: (key: string) => (key === 'lumora:theme' ? c.stored : null) };
  override(window, 'localStorage', c.stored === THROWS ? fail : () => storage);
  override(navigator, 'userAgent', c.ua === THROWS ? fail : () => c.ua);
  const prefersDark = c.prefersDark;
  override(window, 'matchMedia', () =>
    prefersDark === MISSING
      ? undefined
      : (query: string) => ({ matches: query === '(prefers-color-scheme: dark)' && prefersDark }),
  );
}

const saved = ['localStorage', 'matchMedia'].map(
  (key) => [key, Object.getOwnPropertyDescriptor(window, key)] as const,
);

afterEach(() => {
  vi.useRealTimers();
  for (const [key, descriptor] of saved) {
    if (descriptor) Object.defineProperty(window, key, descriptor);
  }
  delete (navigator as unknown as Record<string, unknown>).userAgent;
});

describe('head theme rule', () => {
  it.each(cases)('inline script: %s', (_name, c) => {
    installEnvironment(c);
    const root = document.documentElement;
    // Start from the opposite state so both adding and removing the class are exercised.
    root.classList.toggle('dark', c.expected === 'light');
    new Function(inlineScript())();
    expect(root.classList.contains('dark') ? 'dark' : 'light').toBe(c.expected);
  });

  it.each(cases)('TypeScript rule: %s', (_name, c) => {
    const theme = resolveHeadTheme({
      stored: c.stored === THROWS ? null : c.stored,
      userAgent: c.ua === THROWS ? null : c.ua,
      prefersDark: c.prefersDark === MISSING ? null : c.prefersDark,
      hour: c.time[0],
    });
    expect(theme).toBe(c.expected);
  });

  it('leaves the page untouched when the root element cannot be reached', () => {
    installEnvironment(cases[0][1]);
    override(document, 'documentElement', fail);
    try {
      expect(() => new Function(inlineScript())()).not.toThrow();
    } finally {
      delete (document as unknown as Record<string, unknown>).documentElement;
    }
  });
});
