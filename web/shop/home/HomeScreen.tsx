import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function HomeScreen() {
  const t = useTexts('placeholder');
  return <PlaceholderScreen name="home" title={t('home')} />;
}
