import { ChevronLeft, Settings } from 'lucide-react';
import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { brandName } from '../i18n/locales';
import { useLocale, useTexts } from '../i18n/LocaleProvider';
import { LocaleLink, useRoutePath } from '../nav';
import { usePlatform } from '../platform';
import { usePageTitle } from './pageTitleStore';
import { headerHasBack, headerShown, headerTitleFor, headerTitleText } from './routeRules';
import { PATHS } from '../nav/paths';

const HEADERLESS_ATTR = 'data-app-headerless';

const iconButtonClass =
  'flex h-9 w-9 items-center justify-center rounded-full text-[var(--foreground)] ' +
  'active:bg-black/5 dark:active:bg-white/10 focus-visible:outline-2 focus-visible:outline-[var(--accent)]';

/** The mobile shell's header: a back button where there is somewhere to go back to, a title. */
export function MobileAppHeader() {
  const { isMobileApp } = usePlatform();
  const path = useRoutePath();
  const t = useTexts('appHeader');
  const { locale } = useLocale();
  const productTitle = usePageTitle();
  const navigate = useNavigate();

  // The home screen draws its own top; the page padding shrinks to the inset alone.
  const headerless = isMobileApp && path === PATHS.home;
  useEffect(() => {
    if (!headerless) return;
    const root = document.documentElement;
    root.setAttribute(HEADERLESS_ATTR, '');
    return () => root.removeAttribute(HEADERLESS_ATTR);
  }, [headerless]);

  if (!isMobileApp || !headerShown(path)) return null;

  const title = headerTitleText(headerTitleFor(path), productTitle, t, brandName(locale));
  const goBack = () => {
    if (window.history.length > 1) void navigate(-1);
    else void navigate(PATHS.home);
  };
  return (
    <header
      className="fixed inset-x-0 top-0 z-40 flex items-center gap-1 border-b border-[var(--border)] bg-[var(--surface)]/90 px-2 backdrop-blur"
      style={{
        height: 'calc(var(--mobile-header-h) + var(--safe-top))',
        paddingTop: 'var(--safe-top)',
        paddingLeft: 'calc(0.5rem + var(--safe-left))',
        paddingRight: 'calc(0.5rem + var(--safe-right))',
      }}
    >
      {headerHasBack(path) && (
        <button type="button" aria-label={t('back')} onClick={goBack} className={iconButtonClass}>
          <ChevronLeft aria-hidden size={22} />
        </button>
      )}
      <h1
        className={`min-w-0 flex-1 truncate text-base font-semibold ${headerHasBack(path) ? '' : 'pl-2'}`}
      >
        {title}
      </h1>
      {path === PATHS.account && (
        <LocaleLink href={PATHS.security} aria-label={t('settings')} className={iconButtonClass}>
          <Settings aria-hidden size={20} />
        </LocaleLink>
      )}
    </header>
  );
}
