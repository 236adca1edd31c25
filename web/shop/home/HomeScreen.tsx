import { rpc } from '../../core/rpc/hooks';
import { CardGridSkeleton } from '../common/CardGridSkeleton';
import { HomeCatalogue } from './HomeCatalogue';
import { useRecentPurchases } from './RecentOrdersTicker';

/**
 * The storefront's landing page. The whole catalogue comes in one answer; until it is here the
 * grid's outline stands in (also while a failed load is being retried).
 */
export function HomeScreen() {
  const snapshot = rpc.unifiedProducts.baseProducts.useQuery();
  // Asked for together with the catalogue, so both come in one answer and the ticker is there
  // from the catalogue's first frame instead of pushing it down afterwards.
  useRecentPurchases();
  if (!snapshot.data) {
    return (
      <section data-screen="home" className="flex flex-col gap-6">
        <CardGridSkeleton />
      </section>
    );
  }
  return <HomeCatalogue initialSnapshot={snapshot.data} />;
}
