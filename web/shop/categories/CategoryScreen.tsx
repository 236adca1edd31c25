import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function CategoryScreen() {
  const t = useTexts('placeholder');
  return <PlaceholderScreen name="category" title={t('category')} />;
}
