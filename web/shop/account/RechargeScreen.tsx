import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function RechargeScreen() {
  const t = useTexts('appHeader');
  return <PlaceholderScreen name="recharge" title={t('recharge')} />;
}
