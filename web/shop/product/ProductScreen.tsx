import { useParams } from 'react-router';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import type { StandardProduct } from '../../core/rpc/contract/products';
import { rpc } from '../../core/rpc/hooks';
import { NotFoundCard } from './NotFoundCard';
import { parseProductKey } from './parseProductKey';
import { PartnerOrderForm } from './partner/PartnerOrderForm';
import { ProductDescription } from './ProductDescription';
import { NarrowSkeleton, WideSkeleton } from './ProductSkeletons';
import { SocialOrderForm } from './social/SocialOrderForm';
import { StandardOrderForm } from './StandardOrderForm';
import { useStandardProduct } from './useStandardProduct';

/** Chinese readers get the Chinese description; everyone else the English one when written. */
export function pickDescription(locale: string, item: StandardProduct): string {
  if (locale === 'zh') return item.content ?? '';
  return item.content_en || item.content || '';
}

function StandardProductPage({ productId }: { productId: number }) {
  const { locale } = useLocale();
  const t = useTexts('buy');
  const { item, settled } = useStandardProduct(productId);
  if (!item) return settled ? <NotFoundCard /> : <NarrowSkeleton />;

  const description = pickDescription(locale, item);
  if (!description.trim()) {
    return (
      <div className="mx-auto w-full max-w-xl">
        <StandardOrderForm productId={productId} />
      </div>
    );
  }
  return (
    <div className="grid items-start gap-6 lg:grid-cols-12">
      <section
        aria-labelledby="product-detail-heading"
        className="rounded-2xl border border-border bg-surface p-5 lg:col-span-7"
      >
        <h2 id="product-detail-heading" className="mb-2 text-lg font-semibold">
          {t('productDetail')}
        </h2>
        <ProductDescription markdown={description} />
      </section>
      <div className="lg:col-span-5">
        <StandardOrderForm productId={productId} />
      </div>
    </div>
  );
}

function ShopProductPage({ routeKey, productId }: { routeKey: string; productId: number }) {
  const detail = rpc.unifiedProducts.baseProductDetail.useQuery(routeKey);
  if (detail.isPending) return <WideSkeleton />;
  if (detail.data?.kind === 'social') {
    return <SocialOrderForm productId={productId} detail={detail.data} />;
  }
  return <StandardProductPage productId={productId} />;
}

/** The product page behind both product addresses: resolves the key, picks the form. */
export function ProductDetailScreen() {
  const { id: routeKey = '' } = useParams();
  const key = parseProductKey(routeKey);
  return (
    <section data-screen="product" className="py-4">
      {key.kind === 'notFound' ? (
        <NotFoundCard />
      ) : key.kind === 'partner' ? (
        <PartnerOrderForm key={key.id} productId={key.id} />
      ) : (
        <ShopProductPage key={routeKey} routeKey={routeKey} productId={key.id} />
      )}
    </section>
  );
}

/** The route table's name for this screen. */
export const ProductScreen = ProductDetailScreen;
