import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { makeTexts, type Texts } from '../../core/i18n/format';
import { useLocale } from '../../core/i18n/LocaleProvider';
import { chromeTexts } from './chromeTexts';
import en from './en';
import zh from './zh';

export type AdminLanguage = 'zh' | 'en';

/** The console speaks Chinese on a Chinese page and English on every other. */
export function adminLanguage(pageLocale: string): AdminLanguage {
  return pageLocale === 'zh' ? 'zh' : 'en';
}

interface AdminMessages {
  language: AdminLanguage;
  t: Texts;
}

const AdminMessagesContext = createContext<AdminMessages | null>(null);

/** Installs the console's two-language texts for everything below it. */
export function AdminMessagesProvider({ children }: { children: ReactNode }) {
  const { locale } = useLocale();
  const language = adminLanguage(locale);
  const value = useMemo<AdminMessages>(
    () => ({ language, t: makeTexts(language === 'zh' ? zh : en, 'admin', language) }),
    [language],
  );
  return <AdminMessagesContext.Provider value={value}>{children}</AdminMessagesContext.Provider>;
}

function useAdminMessages(): AdminMessages {
  const value = useContext(AdminMessagesContext);
  if (!value) throw new Error('useAdminTexts 必须在 AdminMessagesProvider 内使用');
  return value;
}

/** `t(key, values)` over the console's `admin` messages; dates format in Asia/Shanghai. */
export function useAdminTexts(): Texts {
  return useAdminMessages().t;
}

export function useAdminLanguage(): AdminLanguage {
  return useAdminMessages().language;
}

/** Texts for the pieces shown in the desktop window's sidebar, in the page's own language. */
export function useChromeTexts(): Texts {
  const { locale } = useLocale();
  return useMemo(() => chromeTexts(locale), [locale]);
}
