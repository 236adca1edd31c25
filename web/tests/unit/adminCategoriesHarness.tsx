import type { ReactNode } from 'react';
import CategoriesScreen from '../../admin/catalogue/CategoriesScreen';
import { AdminRouteProvider } from '../../admin/routes/AdminRouteProvider';
import type { AdminCategory, AdminSubcategory } from '../../core/rpc/contract/categories';
import type { Locale } from '../../core/i18n/locales';
import { fakeAdminClient, renderAdmin } from './adminHarness';

export const sub = (
  over: Partial<AdminSubcategory> & { id: number; code: string },
): AdminSubcategory => ({
  category_id: 1,
  label_zh: `${over.code}中文`,
  label_en: over.code,
  icon: null,
  sort_order: 1,
  enabled: true,
  auto_restock: false,
  restock_threshold: 0,
  restock_qty: 0,
  sourcing_mode: 'pool',
  content_override: null,
  supplier_links: [],
  ...over,
});

export const category = (
  over: Partial<AdminCategory> & { id: number; code: string },
): AdminCategory => ({
  label_zh: `${over.code}平台`,
  label_en: over.code[0]!.toUpperCase() + over.code.slice(1),
  icon: over.code,
  sort_order: over.id,
  enabled: true,
  content_override: null,
  subcategories: [],
  ...over,
});

/** Telegram with two subcategories (one mapped to both suppliers), Games, and a disabled Gmail. */
export function catalogue(): AdminCategory[] {
  return [
    category({
      id: 1,
      code: 'telegram',
      subcategories: [
        sub({
          id: 11,
          code: 'Aged',
          content_override: JSON.stringify({ intro: { zh: '老号说明', en: 'Aged note' } }),
          supplier_links: [
            { id: 101, supplier_id: 1, external_cat_id: '12', enabled: true },
            { id: 102, supplier_id: 2, external_cat_id: '19:1', enabled: true },
          ],
        }),
        sub({ id: 12, code: 'Fresh', sort_order: 2, sourcing_mode: 'direct' }),
      ],
    }),
    category({ id: 2, code: 'games' }),
    category({ id: 3, code: 'gmail', enabled: false }),
  ];
}

export const suppliers = [
  { id: 1, name: 'AccsMarket', code: 'accsmarket' },
  { id: 2, name: 'BuyAccs', code: 'buyaccs' },
];

type Answer = (path: string, input: unknown) => unknown;

/** A service holding the catalogue above; `extra` answers (or overrides) any procedure first. */
export function catalogueClient(extra: Answer = () => undefined) {
  const list = catalogue();
  return fakeAdminClient((path, input) => {
    const special = extra(path, input);
    if (special !== undefined) return special;
    switch (path) {
      case 'categories.listAdmin':
        return structuredClone(list);
      case 'suppliers.list':
        return suppliers;
      case 'categories.baseSegments':
        return { segments: [{ id: 'intro', zh: '基础介绍', en: 'Base intro' }] };
      case 'settings.getMinOrderRules':
        return { 'telegram:Aged': { min: 5, step: 5 } };
      case 'settings.getDirectOpsConfig':
        return { directModeEnabled: true, lowBalanceThresholdUsd: 50 };
      case 'categories.upsertCategory': {
        const { id, code } = input as { id?: number; code: string };
        if (id !== undefined) return { id };
        list.push(category({ id: 9, code }));
        return { id: 9 };
      }
      default:
        return null;
    }
  });
}

export async function renderCategories(
  options: {
    client?: ReturnType<typeof fakeAdminClient>;
    locale?: Locale;
    before?: ReactNode;
  } = {},
) {
  const client = options.client ?? catalogueClient();
  const view = await renderAdmin(
    <AdminRouteProvider>
      {options.before}
      <CategoriesScreen />
    </AdminRouteProvider>,
    { client, locale: options.locale },
  );
  return { ...view, client };
}

/** The calls the fake service got for one procedure, as their inputs. */
export const callsTo = (client: ReturnType<typeof fakeAdminClient>, path: string) =>
  client.mutation.mock.calls.filter(([p]) => p === path).map(([, input]) => input);
