import { lazy, Suspense, useEffect, type ReactNode } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { SiteLayout } from '../core/layout/SiteLayout';
import { whenIdle } from '../core/idle';
import { PATHS } from '../core/nav/paths';
import { STOREFRONT_CHROME_SLOTS } from './chromeSlots';
import { HomeScreen } from '../shop/home/HomeScreen';

// The console is its own chunk (script and stylesheet), fetched on its first visit.
const AdminEntry = lazy(() => import('../admin/AdminEntry'));

// The product page (markdown, payment dialog, QR codes) and the order pages are chunks of
// their own, so that the first load carries only the catalogue. They are fetched in the
// background once the first screen is up, so moving to them does not wait on the network.
const loadProduct = () => import('../shop/product/ProductScreen');
const loadOrders = () =>
  Promise.all([
    import('../shop/orders/OrderSearchScreen'),
    import('../shop/orders/OrderDetailScreen'),
  ]);
const ProductScreen = lazy(() => loadProduct().then((m) => ({ default: m.ProductScreen })));
const OrderSearchScreen = lazy(() =>
  loadOrders().then(([m]) => ({ default: m.OrderSearchScreen })),
);
const OrderDetailScreen = lazy(() =>
  loadOrders().then(([, m]) => ({ default: m.OrderDetailScreen })),
);
// The download page (with its QR code), the account's screens and the category pages, likewise.
const DownloadScreen = lazy(() =>
  import('../shop/download/DownloadScreen').then((m) => ({ default: m.DownloadScreen })),
);
const loadAccount = () =>
  Promise.all([
    import('../shop/account/AccountScreen'),
    import('../shop/account/RechargeScreen'),
    import('../shop/account/SecurityScreen'),
    import('../shop/account/LedgerScreen'),
  ]);
const loadCategories = () =>
  Promise.all([
    import('../shop/categories/CategoriesScreen'),
    import('../shop/categories/CategoryScreen'),
  ]);
const AccountScreen = lazy(() => loadAccount().then(([m]) => ({ default: m.AccountScreen })));
const RechargeScreen = lazy(() => loadAccount().then(([, m]) => ({ default: m.RechargeScreen })));
const SecurityScreen = lazy(() => loadAccount().then(([, , m]) => ({ default: m.SecurityScreen })));
const LedgerScreen = lazy(() => loadAccount().then(([, , , m]) => ({ default: m.LedgerScreen })));
const CategoriesScreen = lazy(() =>
  loadCategories().then(([m]) => ({ default: m.CategoriesScreen })),
);
const CategoryScreen = lazy(() =>
  loadCategories().then(([, m]) => ({ default: m.CategoryScreen })),
);

function useWarmScreenChunks() {
  useEffect(() => {
    const warm = () => {
      // A failed fetch here is retried by the route itself when the user goes there.
      void loadProduct().catch(() => {});
      void loadOrders().catch(() => {});
      void loadAccount().catch(() => {});
      void loadCategories().catch(() => {});
    };
    return whenIdle(warm, 3000);
  }, []);
}

/** Keeps the frame in place while a screen's chunk arrives. */
function ScreenChunk({ children }: { children: ReactNode }) {
  return (
    <Suspense fallback={<div aria-busy="true" className="min-h-[60vh]" />}>{children}</Suspense>
  );
}

const productPage = (
  <ScreenChunk>
    <ProductScreen />
  </ScreenChunk>
);
const orderSearchPage = (
  <ScreenChunk>
    <OrderSearchScreen />
  </ScreenChunk>
);
const orderDetailPage = (
  <ScreenChunk>
    <OrderDetailScreen />
  </ScreenChunk>
);
const inChunk = (screen: ReactNode) => <ScreenChunk>{screen}</ScreenChunk>;

function ConsoleLoading() {
  return <div style={{ padding: 24 }}>加载中…</div>;
}

/** Every page of the app. Storefront routes share the site layout; the console brings its own. */
export function AppRoutes() {
  useWarmScreenChunks();
  return (
    <Routes>
      <Route path={PATHS.home} element={<SiteLayout chromeSlots={STOREFRONT_CHROME_SLOTS} />}>
        <Route index element={<HomeScreen />} />
        <Route path={PATHS.categories} element={inChunk(<CategoriesScreen />)} />
        <Route path={PATHS.category} element={inChunk(<CategoryScreen />)} />
        <Route path={PATHS.product} element={productPage} />
        <Route path={PATHS.productShort} element={productPage} />
        <Route path={PATHS.orderSearch} element={orderSearchPage} />
        <Route path={PATHS.orderDetail} element={orderDetailPage} />
        <Route path={PATHS.account} element={inChunk(<AccountScreen />)} />
        <Route path={PATHS.recharge} element={inChunk(<RechargeScreen />)} />
        <Route path={PATHS.security} element={inChunk(<SecurityScreen />)} />
        <Route path={PATHS.ledger} element={inChunk(<LedgerScreen />)} />
        <Route path={PATHS.download} element={inChunk(<DownloadScreen />)} />
        <Route path={PATHS.orders} element={<Navigate to={PATHS.orderSearch} replace />} />
        <Route path={PATHS.legacyRecharge} element={<Navigate to={PATHS.recharge} replace />} />
        <Route path="*" element={<HomeScreen />} />
      </Route>
      <Route
        path={`${PATHS.admin}/*`}
        element={
          <Suspense fallback={<ConsoleLoading />}>
            <AdminEntry />
          </Suspense>
        }
      />
    </Routes>
  );
}
