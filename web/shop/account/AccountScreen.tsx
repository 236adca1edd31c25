import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function AccountScreen() {
  const t = useTexts('appHeader');
  return <PlaceholderScreen name="account" title={t('account')} />;
}
