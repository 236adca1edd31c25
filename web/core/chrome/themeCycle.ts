import { pickLabel } from './routeRules';

export type ThemeMode = 'system' | 'light' | 'dark';

/** The theme button walks automatic → light → dark → automatic. */
export function nextThemeMode(mode: ThemeMode): ThemeMode {
  if (mode === 'system') return 'light';
  if (mode === 'light') return 'dark';
  return 'system';
}

const SWITCH_TO: Record<ThemeMode, [zh: string, en: string]> = {
  light: ['切换到浅色主题', 'Switch to light theme'],
  dark: ['切换到深色主题', 'Switch to dark theme'],
  system: ['恢复自动主题', 'Switch to auto theme'],
};

const CURRENT: Record<ThemeMode, [zh: string, en: string]> = {
  system: ['主题:自动', 'Theme: auto'],
  light: ['主题:浅色', 'Theme: light'],
  dark: ['主题:深色', 'Theme: dark'],
};

/** The button's name says what pressing it does; its tooltip says what is in force now. */
export function themeButtonTexts(mode: ThemeMode, locale: string) {
  return {
    label: pickLabel(locale, ...SWITCH_TO[nextThemeMode(mode)]),
    tooltip: pickLabel(locale, ...CURRENT[mode]),
    auto: pickLabel(locale, '自动', 'Auto'),
  };
}
