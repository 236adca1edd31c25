import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';
import { UpdateCard } from '../../core/update/UpdateCard';

export function AccountScreen() {
  const t = useTexts('appHeader');
  return (
    <>
      <PlaceholderScreen name="account" title={t('account')} />
      {/* Last on the screen; it draws nothing outside the native apps. */}
      <UpdateCard />
    </>
  );
}
