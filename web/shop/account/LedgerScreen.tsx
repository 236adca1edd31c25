import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function LedgerScreen() {
  const t = useTexts('appHeader');
  return <PlaceholderScreen name="ledger" title={t('ledger')} />;
}
