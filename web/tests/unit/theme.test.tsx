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
