import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function OrderDetailScreen() {
  const t = useTexts('placeholder');
  return <PlaceholderScreen name="orderDetail" title={t('orderDetail')} />;
}
