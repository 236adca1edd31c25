import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from 'react';
import { readStorage, writeStorage } from '../storage';
import { makeTexts, type Texts } from './format';

export type { Texts } from './format';
import {
  DEFAULT_LOCALE,
  LOCALE_STORAGE_KEY,
  TABLE_LOADERS,
  isLocale,
  type Locale,
} from './locales';
import type { MessageTable } from './types';

interface LocaleContextValue {
  locale: Locale;
  setLocale: (locale: string) => void;
  messages: MessageTable;
}

const LocaleContext = createContext<LocaleContextValue | null>(null);

const EMPTY_TABLE: MessageTable = {};

/** The stored choice, or Chinese; the browser's own language is deliberately not consulted. */
export function readStoredLocale(): Locale {
  const stored = readStorage(LOCALE_STORAGE_KEY);
  return isLocale(stored) ? stored : DEFAULT_LOCALE;
}

async function loadTable(locale: Locale): Promise<MessageTable | null> {
  try {
    return (await TABLE_LOADERS[locale]()).default;
  } catch (error) {
    console.error(`[i18n] message table ${locale} failed to load`, error);
    return null;
  }
}

export function LocaleProvider({ children }: { children: ReactNode }) {
  const [locale, setCurrent] = useState<Locale>(readStoredLocale);
  // A failed load is remembered as null so the language still works on what else it has.
  const [tables, setTables] = useState<Partial<Record<Locale, MessageTable | null>>>({});
  const [ready, setReady] = useState(false);

  useEffect(() => {
    let live = true;
    void loadTable(locale).then((table) => {
      if (!live) return;
      setTables((prev) => ({ ...prev, [locale]: table }));
      setReady(true);
    });
    return () => {
      live = false;
    };
    // Only the start-up language is loaded here; later switches go through setLocale.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const setLocale = useCallback(
    (next: string) => {
      if (!isLocale(next)) return;
      writeStorage(LOCALE_STORAGE_KEY, next);
      if (next in tables) {
        setCurrent(next);
        return;
      }
      // Keep showing the old language until the new table has arrived (or failed).
      void loadTable(next).then((table) => {
        setTables((prev) => ({ ...prev, [next]: table }));
        setCurrent(next);
      });
    },
    [tables],
  );

  const value = useMemo<LocaleContextValue>(
    () => ({ locale, setLocale, messages: tables[locale] ?? EMPTY_TABLE }),
    [locale, setLocale, tables],
  );

  // Nothing at all is drawn before the first table settles, not even the chrome.
  if (!ready) return null;
  return <LocaleContext.Provider value={value}>{children}</LocaleContext.Provider>;
}

function useLocaleContext(): LocaleContextValue {
  const value = useContext(LocaleContext);
  if (!value) throw new Error('useLocale/useTexts 必须在 <LocaleProvider> 内使用');
  return value;
}

export function useLocale(): { locale: Locale; setLocale: (locale: string) => void } {
  const { locale, setLocale } = useLocaleContext();
  return { locale, setLocale };
}

export function useTexts(namespace: string): Texts {
  const { locale, messages } = useLocaleContext();
  return useMemo(
    () => makeTexts(messages[namespace], namespace, locale),
    [locale, messages, namespace],
  );
}
