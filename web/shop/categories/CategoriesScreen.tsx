import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function CategoriesScreen() {
  const t = useTexts('appHeader');
  return <PlaceholderScreen name="categories" title={t('categories')} />;
}
