import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function SecurityScreen() {
  const t = useTexts('appHeader');
  return <PlaceholderScreen name="security" title={t('security')} />;
}
