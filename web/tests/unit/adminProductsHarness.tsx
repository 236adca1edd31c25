import { configure, screen } from '@testing-library/react';
import ProductsScreen from '../../admin/products/ProductsScreen';
import { AdminRouteProvider } from '../../admin/routes/AdminRouteProvider';
import type { ProductBinding, UnifiedProduct } from '../../core/rpc/contract/unifiedProducts';
import { fakeAdminClient, renderAdmin } from './adminHarness';

// These screens load a large lazy module graph on first render; on a busy shared machine that can
// outlast the default one-second wait for a settled state.
configure({ asyncUtilTimeout: 5_000 });

// A product list with two shop products around one supplier-listed product.

export const shop = (n: number, over: Partial<UnifiedProduct> = {}): UnifiedProduct => ({
  id: `d-${n}`,
  source: 'domestic',
  title: `电报老号 ${n}`,
  category: 'telegram',
  supplierCategory: 'telegram',
  supplierId: 3,
  bindingCount: 2,
  markupRatio: 2,
  originRatio: 3,
  ...over,
});

export const social: UnifiedProduct = {
  id: 'a-9',
  source: 'accs',
  title: '推特账号',
  category: 'twitter',
  supplierId: null,
  price: 1.5,
  stock: 4,
};

export const bindings: ProductBinding[] = [
  {
    id: 51,
    category: 'telegram',
    categoryLabelZh: '电报',
    supplierId: 3,
    supplierName: 'AccsMarket',
    isPrimary: true,
  },
  {
    id: 52,
    category: 'telegram',
    categoryLabelZh: '电报',
    supplierId: 4,
    supplierName: 'BuyAccs',
    isPrimary: false,
  },
];

export function service(over: (path: string, input: unknown) => unknown = () => undefined) {
  return fakeAdminClient((path, input) => {
    const answer = over(path, input);
    if (answer !== undefined) return answer;
    switch (path) {
      case 'products.listForAdmin':
        return { items: [] };
      case 'unifiedProducts.listForAdmin':
        return { items: [shop(1), social, shop(2)], nextCursor: null, total: 3, rate: 7 };
      case 'unifiedProducts.categories':
        return [
          {
            platform: 'telegram',
            labelZh: '电报',
            labelEn: 'Telegram',
            productCount: 12,
            subcategories: [],
          },
        ];
      case 'suppliers.list':
        return [{ id: 3, name: 'AccsMarket', code: 'accsmarket' }];
      case 'categories.listAdmin':
        return [];
      case 'unifiedProducts.baseProductDetail':
        return { kind: 'social', subcategories: [] };
      case 'unifiedProducts.listProductBindings':
        return bindings;
      default:
        return null;
    }
  });
}

export const callsTo = (client: ReturnType<typeof service>, name: string) =>
  client.mutation.mock.calls.filter(([path]) => path === name).map(([, input]) => input);

export async function openList(client = service()) {
  await renderAdmin(
    <AdminRouteProvider>
      <ProductsScreen />
    </AdminRouteProvider>,
    { client },
  );
  await screen.findByText('电报老号 1');
  return client;
}

export const grips = () => document.querySelectorAll('[data-drag-grip]');
export const card = (id: string) => document.querySelector<HTMLElement>(`[data-row="${id}"]`)!;
