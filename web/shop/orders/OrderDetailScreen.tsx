import { useEffect } from 'react';
import { useSearchParams } from 'react-router';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { rpc } from '../../core/rpc/hooks';
import { useCustomerSession } from '../../core/session';
import { SignInGate } from '../account/SignInGate';
import { OrderCard } from './OrderCard';
import { DarkHeader, ErrorCard, PlaceholderCard } from './OrderScreenParts';
import { productSummary } from './orderSources';
import { fromMyOrderItem, fromOrderRecord } from './orderState';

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

// The e-mail look-up shows at most this many of the newest orders.
const EMAIL_LOOKUP_LIMIT = 5;

/**
 * Orders by e-mail, for the signed-in owner of that address only. Anyone else's address is
 * refused before anything is asked of the service.
 */
function OrdersByEmail({ email }: { email: string }) {
  const t = useTexts('order');
  const session = useCustomerSession();
  const owner = session.email.toLowerCase() === email.toLowerCase();
  const orders = rpc.account.myOrders.useQuery(
    { sessionToken: session.token, limit: EMAIL_LOOKUP_LIMIT },
    { enabled: owner && session.token !== '' },
  );

  if (!owner) return <ErrorCard text={t('notFound')} />;
  if (orders.isPending) return <PlaceholderCard />;
  const items = orders.data?.items ?? [];
  if (items.length === 0) return <ErrorCard text={t('notFound')} />;
  return (
    <div className="flex flex-col gap-4">
      <DarkHeader level={2} label={t('detail')} heading={t('detail')} />
      {items.map((item) => (
        <OrderCard key={item.id} order={fromMyOrderItem(item)} />
      ))}
    </div>
  );
}

/** The order page: one order by its number, or a customer's latest by e-mail, with credentials. */
export function OrderDetailScreen() {
  const t = useTexts('order');
  const [params] = useSearchParams();
  const orderId = params.get('order_id') ?? '';
  const email = params.get('email') ?? '';

  let body;
  if (orderId) body = <OrderByNumber key={orderId} orderId={orderId} />;
  else if (email) {
    body = (
      <SignInGate>
        <OrdersByEmail email={email} />
      </SignInGate>
    );
  } else body = <ErrorCard text={t('notFound')} />;

  return (
    <section data-screen="orderDetail" className="mx-auto flex max-w-4xl flex-col gap-4 py-6">
      <h1 className="text-sm font-medium text-muted">{t('detail')}</h1>
      {body}
    </section>
  );
}
