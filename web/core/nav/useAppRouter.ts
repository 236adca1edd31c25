import { useMemo } from 'react';
import { useNavigate } from 'react-router';
import { useLocale } from '../i18n/LocaleProvider';
import { hrefToString, isExternalHref, splitLocalePrefix, type Href } from './hrefs';

export interface NavigateOptions {
  locale?: string;
}

export interface AppRouter {
  push: (href: Href, options?: NavigateOptions) => void;
  replace: (href: Href, options?: NavigateOptions) => void;
  back: () => void;
  forward: () => void;
  /** Kept for screens written for the web edition; nothing to do in a single page. */
  refresh: () => void;
  prefetch: (href: Href) => void;
}

/** Programmatic navigation with the same href rules as `LocaleLink`. */
export function useAppRouter(): AppRouter {
  const navigate = useNavigate();
  const { locale: current, setLocale } = useLocale();
  return useMemo(() => {
    const go = (href: Href, options: NavigateOptions | undefined, replace: boolean) => {
      const text = hrefToString(href);
      if (isExternalHref(text)) {
        window.location.href = text;
        return;
      }
      const { locale: prefixed, path } = splitLocalePrefix(text);
      const target = options?.locale ?? prefixed;
      if (target && target !== current) setLocale(target);
      void navigate(path, { replace });
    };
    return {
      push: (href, options) => go(href, options, false),
      replace: (href, options) => go(href, options, true),
      back: () => void navigate(-1),
      forward: () => void navigate(1),
      refresh: () => {},
      prefetch: () => {},
    };
  }, [navigate, current, setLocale]);
}
