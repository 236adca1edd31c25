// The "pet-system" panel: every setting of the storefront's desk pet, in one column of cards.
import { rpc } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { FxCard } from './FxCard';
import { ChatProviderCard, PersonaCard, PetToggleCard, WeatherCard } from './PetBasicCards';
import { HolidayCard, ThinkRssCard } from './PetTextCards';
import { hintClass } from './petShared';

export default function PetScreen() {
  const t = useAdminTexts();
  const fx = rpc.settings.getFxConfig.useQuery();
  return (
    <div className="space-y-4">
      <header>
        <h1 className="text-xl font-semibold">{t('petSystemTitle')}</h1>
        <p className={hintClass}>{t('petSystemDesc')}</p>
      </header>
      <PetToggleCard />
      <PersonaCard />
      <ChatProviderCard />
      <WeatherCard />
      <FxCard />
      <HolidayCard config={fx.data} />
      <ThinkRssCard />
    </div>
  );
}
