import type { AnchorHTMLAttributes, MouseEvent } from 'react';
import { Link } from 'react-router';
import { useLocale } from '../i18n/LocaleProvider';
import { hrefToString, isExternalHref, splitLocalePrefix, type Href } from './hrefs';

export interface LocaleLinkProps extends Omit<AnchorHTMLAttributes<HTMLAnchorElement>, 'href'> {
  href: Href;
  /** Language to switch to on following the link; defaults to the href's own prefix. */
  locale?: string;
  replace?: boolean;
}

function isPlainLeftClick(event: MouseEvent<HTMLAnchorElement>): boolean {
  return event.button === 0 && !event.metaKey && !event.ctrlKey && !event.shiftKey && !event.altKey;
}

/** A link that understands locale-prefixed paths; external addresses stay plain anchors. */
export function LocaleLink({ href, locale, replace, onClick, ...rest }: LocaleLinkProps) {
  const { locale: current, setLocale } = useLocale();
  const text = hrefToString(href);
  if (isExternalHref(text)) {
    return <a href={text} onClick={onClick} {...rest} />;
  }
  const { locale: prefixed, path } = splitLocalePrefix(text);
  const target = locale ?? prefixed;
  const handleClick = (event: MouseEvent<HTMLAnchorElement>) => {
    onClick?.(event);
    if (event.defaultPrevented || !isPlainLeftClick(event)) return;
    if (target && target !== current) setLocale(target);
  };
  return <Link to={path} replace={replace} onClick={handleClick} {...rest} />;
}
