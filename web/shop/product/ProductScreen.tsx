import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function ProductScreen() {
  const t = useTexts('placeholder');
  return <PlaceholderScreen name="product" title={t('product')} />;
}
