import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function OrderSearchScreen() {
  const t = useTexts('placeholder');
  return <PlaceholderScreen name="orderSearch" title={t('orderSearch')} />;
}
