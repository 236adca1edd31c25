import { Tabs } from 'radix-ui';
import { rpc } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminTab } from '../routes/AdminRouteProvider';
import { AddProductTab } from './AddProductTab';
import { SearchEditTab } from './SearchEditTab';
import { UnifiedList } from './list/UnifiedList';
import { tabListClass, tabTriggerClass } from './ui';

const TABS = ['all', 'add', 'search'] as const;

/** The products panel: the unified list, adding a product, and finding one to edit. */
export default function ProductsScreen() {
  const t = useAdminTexts();
  const { selectedKey, setTab } = useAdminTab('products', TABS, 'all');
  const shop = rpc.products.listForAdmin.useQuery();
  const items = shop.data?.items ?? [];

  return (
    <div className="space-y-4">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="text-xl font-semibold">{t('products')}</h2>
          <p className="text-sm text-[var(--muted-foreground)]">{t('productsDesc')}</p>
        </div>
        <span className="text-sm text-[var(--muted-foreground)]" data-testid="product-count">
          {t('productCount', { count: items.length })}
        </span>
      </header>
      <Tabs.Root value={selectedKey} onValueChange={setTab}>
        <Tabs.List className={tabListClass} aria-label={t('products')}>
          <Tabs.Trigger value="all" className={tabTriggerClass}>
            {t('allProducts')}
          </Tabs.Trigger>
          <Tabs.Trigger value="add" className={tabTriggerClass}>
            {t('addProduct')}
          </Tabs.Trigger>
          <Tabs.Trigger value="search" className={tabTriggerClass}>
            {t('searchEdit')}
          </Tabs.Trigger>
        </Tabs.List>
        <Tabs.Content value="all" className="mt-4">
          <UnifiedList />
        </Tabs.Content>
        <Tabs.Content value="add" className="mt-4">
          <AddProductTab onSaved={() => void shop.refetch()} />
        </Tabs.Content>
        <Tabs.Content value="search" className="mt-4">
          <SearchEditTab
            items={items}
            loading={shop.isLoading}
            onSaved={() => void shop.refetch()}
          />
        </Tabs.Content>
      </Tabs.Root>
    </div>
  );
}
