import { useTexts } from '../../core/i18n/LocaleProvider';
import { LocaleLink, PATHS } from '../../core/nav';
import { DarkHeader } from '../orders/OrderScreenParts';

/** The dark header of an account sub-page: the way back to the account home, then its heading. */
export function BackToAccountHeader({ heading }: { heading: string }) {
  const t = useTexts('account');
  return (
    <DarkHeader
      heading={heading}
      lead={
        <LocaleLink
          href={PATHS.account}
          className="relative inline-block rounded text-sm text-amber-300 hover:text-amber-200 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-amber-300"
        >
          {`← ${t('backToAccount')}`}
        </LocaleLink>
      }
    />
  );
}
