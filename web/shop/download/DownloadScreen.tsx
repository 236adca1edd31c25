import { useTexts } from '../../core/i18n/LocaleProvider';
import { PlaceholderScreen } from '../../core/ui/PlaceholderScreen';

export function DownloadScreen() {
  const t = useTexts('appHeader');
  return <PlaceholderScreen name="download" title={t('download')} />;
}
