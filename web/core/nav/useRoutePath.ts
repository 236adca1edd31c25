import { useLocation } from 'react-router';
import { splitLocalePrefix } from './hrefs';

/** The current route path without a locale prefix; chrome and widgets match against it. */
export function useRoutePath(): string {
  return splitLocalePrefix(useLocation().pathname).path;
}
