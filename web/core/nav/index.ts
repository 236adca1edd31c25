export { hrefToString, isExternalHref, splitLocalePrefix, type Href } from './hrefs';
export { LocaleLink, type LocaleLinkProps } from './LocaleLink';
export { useAppRouter, type AppRouter, type NavigateOptions } from './useAppRouter';
export { useRoutePath } from './useRoutePath';
export { PATHS, productPath, type AppPath } from './paths';
