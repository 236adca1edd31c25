import { useEffect } from 'react';
import { useSearchParams } from 'react-router';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { LocaleLink } from '../../core/nav';
import { rpc } from '../../core/rpc/hooks';
import { OrderCard } from './OrderCard';
import { DarkHeader, ErrorCard, PlaceholderCard } from './OrderScreenParts';
import { productSummary } from './orderSources';
import { fromOrderRecord } from './orderState';

// A product's title and delivery label hardly change; an order page need not re-read them.
const PRODUCT_FRESH_MS = 60_000;

function OrderByNumber({ orderId }: { orderId: string }) {
  const t = useTexts('order');
  const { mutate: lookUp, data: record, status } = rpc.orders.byOrderId.useMutation();
  useEffect(() => {
    lookUp(orderId);
  }, [orderId, lookUp]);

  const found = status === 'success' && record ? record : null;
  const product = rpc.products.byId.useQuery(found?.product_id ?? 0, {
    enabled: found !== null,
    staleTime: PRODUCT_FRESH_MS,
  });

  if (status === 'idle' || status === 'pending') return <PlaceholderCard />;
  if (!found) return <ErrorCard text={t('notFound')} />;
  if (product.isPending) return <PlaceholderCard />;

  const order = fromOrderRecord(found, productSummary(product.data?.item));
  return (
    <div className="flex flex-col gap-4">
      <DarkHeader level={2} label={t('detail')} heading={t('detail')} />
      <OrderCard key={order.order_id} order={order} />
    </div>
  );
}

// Orders by e-mail are shown only to the signed-in owner of the address, and that list is not
// open yet; until it is, the page says so and points back to the look-up by number.
function OrdersByEmailPending() {
  const t = useTexts('orders');
  return (
    <ErrorCard text={t('signInForEmail')}>
      <LocaleLink
        href="/orders/search"
        className="rounded-lg bg-slate-900 px-4 py-2 text-sm font-medium text-white hover:bg-slate-800 focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none dark:bg-slate-100 dark:text-slate-900 dark:hover:bg-white"
      >
        {t('backToSearch')}
      </LocaleLink>
    </ErrorCard>
  );
}

/** The order page: one order by its number, with its credentials once delivered. */
export function OrderDetailScreen() {
  const t = useTexts('order');
  const [params] = useSearchParams();
  const orderId = params.get('order_id') ?? '';
  const email = params.get('email') ?? '';

  let body;
  if (orderId) body = <OrderByNumber key={orderId} orderId={orderId} />;
  else if (email) body = <OrdersByEmailPending />;
  else body = <ErrorCard text={t('notFound')} />;

  return (
    <section data-screen="orderDetail" className="mx-auto flex max-w-4xl flex-col gap-4 py-6">
      <h1 className="text-sm font-medium text-muted">{t('detail')}</h1>
      {body}
    </section>
  );
}
