import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from 'react';
import { readStorage, removeStorage, writeStorage } from '../storage';
import {
  THEME_STORAGE_KEY,
  autoTheme,
  isNativeUserAgent,
  parseStoredTheme,
  type ResolvedTheme,
} from './rule';

export type ThemeChoice = 'system' | ResolvedTheme;

export interface ThemeContextValue {
  /** undefined until the provider has mounted. */
  theme: ThemeChoice | undefined;
  resolvedTheme: ResolvedTheme | undefined;
  setTheme: (theme: string) => void;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

// Keys written by earlier builds; left in place they would confuse nothing but are noise.
const LEGACY_KEYS = ['theme', 'lumora_theme_last_set'];
const DARK_QUERY = '(prefers-color-scheme: dark)';
const CLOCK_RECHECK_MS = 60_000;

function userAgent(): string | null {
  try {
    return navigator.userAgent;
  } catch {
    return null;
  }
}

function darkQuery(): MediaQueryList | null {
  try {
    return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
  } catch {
    return null;
  }
}

function currentAutoTheme(): ResolvedTheme {
  return autoTheme({
    userAgent: userAgent(),
    prefersDark: darkQuery()?.matches ?? null,
    hour: new Date().getHours(),
  });
}

/** Switches the root class without letting every colour transition animate at once. */
function applyTheme(theme: ResolvedTheme, suppressTransitions: boolean): void {
  const root = document.documentElement;
  let style: HTMLStyleElement | null = null;
  if (suppressTransitions) {
    style = document.createElement('style');
    style.textContent = '*,*::before,*::after{transition:none!important}';
    document.head.appendChild(style);
  }
  root.classList.toggle('dark', theme === 'dark');
  if (style) {
    // Force a style pass while transitions are off, then restore them.
    void window.getComputedStyle(document.body).opacity;
    const added = style;
    window.setTimeout(() => added.remove(), 1);
  }
}

export function ThemeProvider({
  children,
  disableTransitionOnChange = true,
}: {
  children: ReactNode;
  disableTransitionOnChange?: boolean;
}) {
  const [explicit, setExplicit] = useState<ResolvedTheme | null>(null);
  const [auto, setAuto] = useState<ResolvedTheme>('dark');
  const [mounted, setMounted] = useState(false);

  useEffect(() => {
    LEGACY_KEYS.forEach(removeStorage);
    /* eslint-disable react-hooks/set-state-in-effect -- storage is only read after mount so the
       first render matches a render without a window; the head script already painted. */
    setExplicit(parseStoredTheme(readStorage(THEME_STORAGE_KEY)));
    setAuto(currentAutoTheme());
    setMounted(true);
    /* eslint-enable react-hooks/set-state-in-effect */
  }, []);

  // Follow the system (native apps) or the clock (browser) while no explicit choice is made.
  useEffect(() => {
    if (!mounted || explicit) return;
    const refresh = () => setAuto(currentAutoTheme());
    refresh();
    const query = isNativeUserAgent(userAgent()) ? darkQuery() : null;
    if (query && typeof query.addEventListener === 'function') {
      query.addEventListener('change', refresh);
      return () => query.removeEventListener('change', refresh);
    }
    const timer = window.setInterval(refresh, CLOCK_RECHECK_MS);
    return () => window.clearInterval(timer);
  }, [mounted, explicit]);

  const resolved = explicit ?? auto;

  useEffect(() => {
    if (mounted) applyTheme(resolved, disableTransitionOnChange);
  }, [mounted, resolved, disableTransitionOnChange]);

  const setTheme = useCallback((theme: string) => {
    const choice = parseStoredTheme(theme);
    if (choice) writeStorage(THEME_STORAGE_KEY, choice);
    else removeStorage(THEME_STORAGE_KEY);
    setExplicit(choice);
  }, []);

  const value = useMemo<ThemeContextValue>(
    () => ({
      theme: mounted ? (explicit ?? 'system') : undefined,
      resolvedTheme: mounted ? resolved : undefined,
      setTheme,
    }),
    [mounted, explicit, resolved, setTheme],
  );

  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error('useTheme 必须在 <ThemeProvider> 内使用');
  return value;
}
