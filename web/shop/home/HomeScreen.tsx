import { useEffect } from 'react';
import { AUDIT_MODE_STORAGE_KEY } from '../../core/bootFrame';
import { rpc } from '../../core/rpc/hooks';
import { readStorage, writeStorage } from '../../core/storage';
import { CardGridSkeleton } from '../common/CardGridSkeleton';
import { HeroPanel } from './HeroPanel';
import { HomeCatalogue } from './HomeCatalogue';
import { HomeSection } from './HomeSection';
import { useRecentPurchases } from './RecentOrdersTicker';

/**
 * The storefront's landing page. The header is there from the first frame; the whole catalogue
 * comes in one answer, and until it is here the grid's outline stands in (also while a failed
 * load is being retried). The header stays mounted across that change, so it neither flickers
 * nor replays its entrance.
 */
export function HomeScreen() {
  const snapshot = rpc.unifiedProducts.baseProducts.useQuery();
  // Asked for together with the catalogue, so both come in one answer and the ticker is there
  // from the catalogue's first frame instead of pushing it down afterwards.
  useRecentPurchases();
  const loaded = snapshot.data;
  // Until the catalogue says otherwise, the header reads as it did last time.
  const auditMode = loaded
    ? loaded.auditMode === true
    : readStorage(AUDIT_MODE_STORAGE_KEY) === '1';
  useEffect(() => {
    if (loaded) writeStorage(AUDIT_MODE_STORAGE_KEY, loaded.auditMode === true ? '1' : '0');
  }, [loaded]);
  return (
    <HomeSection>
      <HeroPanel auditMode={auditMode} decorate={loaded !== undefined} />
      {loaded ? <HomeCatalogue initialSnapshot={loaded} /> : <CardGridSkeleton />}
    </HomeSection>
  );
}
