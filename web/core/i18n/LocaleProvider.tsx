import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { writeStorage } from '../storage';
import { builtinMessages } from './builtinMessages';
import { makeTexts, type Texts } from './format';
import { mergeMessages } from './merge';

export type { Texts } from './format';
import { LOCALE_STORAGE_KEY, isLocale, readStoredLocale, type Locale } from './localeCodes';
import { TABLE_LOADERS } from './locales';
import type { BuiltinMessages, MessageTable } from './types';

interface LocaleContextValue {
  locale: Locale;
  setLocale: (locale: string) => void;
  messages: MessageTable;
}

const LocaleContext = createContext<LocaleContextValue | null>(null);

const EMPTY_TABLE: MessageTable = {};

export { readStoredLocale };

export type TableLoaders = Record<Locale, () => Promise<{ default: MessageTable }>>;

async function loadTable(loaders: TableLoaders, locale: Locale): Promise<MessageTable | null> {
  try {
    return (await loaders[locale]()).default;
  } catch (error) {
    console.error(`[i18n] message table ${locale} failed to load`, error);
    return null;
  }
}

/** The built-in layer under a language: Chinese for Chinese, English for every other. */
function builtinLayer(builtin: BuiltinMessages, locale: Locale): MessageTable {
  return locale === 'zh' ? builtin.zh : builtin.en;
}

export function LocaleProvider({
  children,
  loaders = TABLE_LOADERS,
  builtin = builtinMessages,
}: {
  children: ReactNode;
  /** Where the tables come from; tests hand in their own. */
  loaders?: TableLoaders;
  builtin?: BuiltinMessages;
}) {
  const [locale, setCurrent] = useState<Locale>(readStoredLocale);
  // A failed load is remembered as null: the language runs on the built-in layer alone until it
  // is chosen again, which asks for its table once more.
  const [tables, setTables] = useState<Partial<Record<Locale, MessageTable | null>>>({});
  const [ready, setReady] = useState(false);
  const latestRequest = useRef(0);

  useEffect(() => {
    let live = true;
    void loadTable(loaders, locale).then((table) => {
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
      if (tables[next]) {
        latestRequest.current++;
        setCurrent(next);
        return;
      }
      // Keep showing the old language until the new table has arrived (or failed). A table that
      // failed before is asked for again: the failure may have been a passing network fault.
      // Only the latest choice takes effect, however the loads finish.
      const request = ++latestRequest.current;
      void loadTable(loaders, next).then((table) => {
        // A failed retry never drops a table that another load of the same language delivered.
        setTables((prev) => ({ ...prev, [next]: table ?? prev[next] ?? null }));
        if (request === latestRequest.current) setCurrent(next);
      });
    },
    [tables, loaders],
  );

  const loaded = tables[locale];
  const messages = useMemo(
    () => mergeMessages(builtinLayer(builtin, locale), loaded ?? EMPTY_TABLE),
    [builtin, locale, loaded],
  );
  const value = useMemo<LocaleContextValue>(
    () => ({ locale, setLocale, messages }),
    [locale, setLocale, messages],
  );

  // Nothing at all is drawn before the first table settles, not even the chrome.
  if (!ready) return null;
  return <LocaleContext.Provider value={value}>{children}</LocaleContext.Provider>;
}

const IGNORE_LOCALE_CHANGE = () => {};

/**
 * One language with its table at hand, for markup rendered ahead of time (the boot document's
 * frame): nothing loads and the language cannot change.
 */
export function StaticLocaleProvider({
  locale,
  table,
  children,
}: {
  locale: Locale;
  table: MessageTable;
  children: ReactNode;
}) {
  const value: LocaleContextValue = {
    locale,
    setLocale: IGNORE_LOCALE_CHANGE,
    messages: mergeMessages(builtinLayer(builtinMessages, locale), table),
  };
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
