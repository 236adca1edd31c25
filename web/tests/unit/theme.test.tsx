import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ThemeProvider, useTheme, type ThemeContextValue } from '../../core/theme/ThemeProvider';

function renderTheme() {
  const seen: ThemeContextValue[] = [];
  function Probe() {
    seen.push(useTheme());
    return null;
  }
  render(
    <ThemeProvider>
      <Probe />
    </ThemeProvider>,
  );
  return { seen, latest: () => seen[seen.length - 1] };
}

function atHour(hour: number) {
  vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval', 'setTimeout'] });
  vi.setSystemTime(new Date(2025, 5, 15, hour, 0));
}

const isDark = () => document.documentElement.classList.contains('dark');

afterEach(() => {
  // Let the providers' pending clean-ups (the transition guard) finish before the next test.
  if (vi.isFakeTimers()) act(() => vi.runOnlyPendingTimers());
  vi.useRealTimers();
});

describe('ThemeProvider', () => {
  it('is undefined before mount, then resolves and applies the theme', () => {
    atHour(12);
    const { seen, latest } = renderTheme();
    expect(seen[0]).toMatchObject({ theme: undefined, resolvedTheme: undefined });
    expect(latest()).toMatchObject({ theme: 'system', resolvedTheme: 'light' });
    expect(isDark()).toBe(false);
  });

  it.each<[string | null, number, string, 'light' | 'dark']>([
    ['dark', 12, 'dark', 'dark'],
    ['light', 22, 'light', 'light'],
    [null, 22, 'system', 'dark'],
    ['sepia', 9, 'system', 'light'],
  ])('stored %s at %i:00 → %s / %s', (stored, hour, theme, resolved) => {
    atHour(hour);
    if (stored) localStorage.setItem('lumora:theme', stored);
    const { latest } = renderTheme();
    expect(latest()).toMatchObject({ theme, resolvedTheme: resolved });
    expect(isDark()).toBe(resolved === 'dark');
  });

  it('removes the legacy keys on mount', () => {
    localStorage.setItem('theme', 'dark');
    localStorage.setItem('lumora_theme_last_set', '1');
    renderTheme();
    expect(localStorage.getItem('theme')).toBeNull();
    expect(localStorage.getItem('lumora_theme_last_set')).toBeNull();
  });

  it('stores an explicit choice and forgets it for automatic', () => {
    atHour(12);
    const { latest } = renderTheme();
    act(() => latest().setTheme('dark'));
    expect(localStorage.getItem('lumora:theme')).toBe('dark');
    expect(latest()).toMatchObject({ theme: 'dark', resolvedTheme: 'dark' });
    expect(isDark()).toBe(true);
    act(() => latest().setTheme('system'));
    expect(localStorage.getItem('lumora:theme')).toBeNull();
    expect(latest()).toMatchObject({ theme: 'system', resolvedTheme: 'light' });
    expect(isDark()).toBe(false);
  });

  it('follows the clock in a browser while automatic', () => {
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval', 'setTimeout'] });
    vi.setSystemTime(new Date(2025, 5, 15, 17, 59, 30));
    const { latest } = renderTheme();
    expect(latest().resolvedTheme).toBe('light');
    act(() => vi.advanceTimersByTime(60_000));
    expect(latest().resolvedTheme).toBe('dark');
    expect(isDark()).toBe(true);
  });

  /** A scripted `(prefers-color-scheme: dark)` query inside the desktop client. */
  function nativeWithSystemScheme(dark: boolean) {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(
      'Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 LumoraApp/1.0 (desktop; macos)',
    );
    const listeners = new Set<() => void>();
    const query = {
      get matches() {
        return dark;
      },
      addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
    };
    vi.stubGlobal('matchMedia', () => query);
    return {
      listeners,
      flip(next: boolean) {
        dark = next;
        listeners.forEach((listener) => listener());
      },
    };
  }

  it('follows the system scheme in the desktop client, without a reload', () => {
    atHour(12);
    const system = nativeWithSystemScheme(true);
    const { latest } = renderTheme();
    expect(latest().resolvedTheme).toBe('dark');
    act(() => system.flip(false));
    expect(latest().resolvedTheme).toBe('light');
    expect(isDark()).toBe(false);
    // The clock plays no part in the native apps.
    act(() => vi.advanceTimersByTime(12 * 3_600_000));
    expect(latest().resolvedTheme).toBe('light');
  });

  it('ignores the system scheme while a theme is chosen, and listens again after', () => {
    atHour(12);
    localStorage.setItem('lumora:theme', 'dark');
    const system = nativeWithSystemScheme(false);
    const { latest } = renderTheme();
    expect(latest().resolvedTheme).toBe('dark');
    expect(system.listeners.size).toBe(0);
    act(() => system.flip(false));
    expect(isDark()).toBe(true);
    act(() => latest().setTheme('system'));
    expect(system.listeners.size).toBe(1);
    expect(latest().resolvedTheme).toBe('light');
  });

  it('suppresses transitions only while switching', () => {
    atHour(12);
    const { latest } = renderTheme();
    const guards = () =>
      [...document.head.querySelectorAll('style')].filter((s) =>
        s.textContent?.includes('transition:none!important'),
      ).length;
    act(() => vi.advanceTimersByTime(1));
    const before = guards();
    act(() => latest().setTheme('dark'));
    expect(guards()).toBe(before + 1);
    act(() => vi.advanceTimersByTime(1));
    expect(guards()).toBe(before);
  });

  it('refuses to work outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Outside() {
      useTheme();
      return null;
    }
    expect(() => render(<Outside />)).toThrow('useTheme 必须在 <ThemeProvider> 内使用');
  });
});
