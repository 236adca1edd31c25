import { lazy, Suspense } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { SiteLayout } from './layout/SiteLayout';
import { AccountScreen } from '../shop/account/AccountScreen';
import { LedgerScreen } from '../shop/account/LedgerScreen';
import { RechargeScreen } from '../shop/account/RechargeScreen';
import { SecurityScreen } from '../shop/account/SecurityScreen';
import { CategoriesScreen } from '../shop/categories/CategoriesScreen';
import { CategoryScreen } from '../shop/categories/CategoryScreen';
import { DownloadScreen } from '../shop/download/DownloadScreen';
import { HomeScreen } from '../shop/home/HomeScreen';
import { OrderDetailScreen } from '../shop/orders/OrderDetailScreen';
import { OrderSearchScreen } from '../shop/orders/OrderSearchScreen';
import { ProductScreen } from '../shop/product/ProductScreen';

// The console is its own chunk (script and stylesheet), fetched on the first visit to /admin.
const AdminEntry = lazy(() => import('../admin/AdminEntry'));

function ConsoleLoading() {
  return <div style={{ padding: 24 }}>加载中…</div>;
}

/** Every page of the app. Storefront routes share the site layout; the console brings its own. */
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<SiteLayout />}>
        <Route index element={<HomeScreen />} />
        <Route path="categories" element={<CategoriesScreen />} />
        <Route path="category/:slug" element={<CategoryScreen />} />
        <Route path="orders/buy/:id" element={<ProductScreen />} />
        <Route path="buy/:id" element={<ProductScreen />} />
        <Route path="orders/search" element={<OrderSearchScreen />} />
        <Route path="orders/detail" element={<OrderDetailScreen />} />
        <Route path="account" element={<AccountScreen />} />
        <Route path="account/recharge" element={<RechargeScreen />} />
        <Route path="account/security" element={<SecurityScreen />} />
        <Route path="account/ledger" element={<LedgerScreen />} />
        <Route path="download" element={<DownloadScreen />} />
        <Route path="orders" element={<Navigate to="/orders/search" replace />} />
        <Route path="recharge" element={<Navigate to="/account/recharge" replace />} />
        <Route path="*" element={<HomeScreen />} />
      </Route>
      <Route
        path="/admin/*"
        element={
          <Suspense fallback={<ConsoleLoading />}>
            <AdminEntry />
          </Suspense>
        }
      />
    </Routes>
  );
}
