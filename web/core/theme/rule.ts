// The automatic theme rule. index.html carries a hand-written copy of it as its inline head
// script (it has to run before any module loads); a test runs both copies over the same cases.

export type ResolvedTheme = 'light' | 'dark';

export const THEME_STORAGE_KEY = 'lumora:theme';
export const NATIVE_UA_TOKEN = 'LumoraApp';

/** Only an explicit `light` or `dark` counts as a stored choice. */
export function parseStoredTheme(stored: string | null | undefined): ResolvedTheme | null {
  return stored === 'light' || stored === 'dark' ? stored : null;
}

export interface AutoThemeInput {
  /** null when the user agent could not be read. */
  userAgent: string | null;
  /** null when the colour-scheme query is unavailable. */
  prefersDark: boolean | null;
  /** Local hour, 0–23. */
  hour: number;
}

export function isNativeUserAgent(userAgent: string | null): boolean {
  return userAgent != null && userAgent.includes(NATIVE_UA_TOKEN);
}

/** Native apps follow the system scheme; a plain browser is light from 6:00 to 18:00. */
export function autoTheme({ userAgent, prefersDark, hour }: AutoThemeInput): ResolvedTheme {
  if (isNativeUserAgent(userAgent)) return prefersDark === true ? 'dark' : 'light';
  return hour >= 6 && hour < 18 ? 'light' : 'dark';
}

export interface HeadThemeInput extends AutoThemeInput {
  /** Raw value of the storage key; null when absent or unreadable. */
  stored: string | null;
}

export function resolveHeadTheme(input: HeadThemeInput): ResolvedTheme {
  return parseStoredTheme(input.stored) ?? autoTheme(input);
}
