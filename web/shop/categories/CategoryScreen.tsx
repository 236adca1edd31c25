import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function CategoryScreen() {
  const t = useTexts('appHeader');
  return <PlaceholderScreen name="category" title={t('categories')} />;
}
