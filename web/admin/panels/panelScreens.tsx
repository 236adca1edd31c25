import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { useAdminTexts } from '../i18n/AdminMessages';
import { isPanelId, panelLabel, type PanelId } from '../routes/panels';
import { PanelPlaceholder } from './PanelPlaceholder';

type PanelScreen = LazyExoticComponent<ComponentType>;

/**
 * The screen of each panel, each fetched only when its panel is first opened. A screen module
 * registers here with one line, for example
 * `sales: lazy(() => import('../sales/SalesScreen')),` (a default export without props).
 * A panel without an entry shows the placeholder.
 */
export const PANEL_SCREENS: Partial<Record<PanelId, PanelScreen>> = {
  sales: lazy(() => import('../sales/SalesScreen')),
  aftersales: lazy(() => import('../orders/OrdersScreen')),
  reconcile: lazy(() => import('../reconcile/ReconcileScreen')),
  categories: lazy(() => import('../catalogue/CategoriesScreen')),
  products: lazy(() => import('../products/ProductsScreen')),
  settings: lazy(() => import('../settings/SettingsScreen')),
  'support-integration': lazy(() => import('../settings/SupportIntegrationScreen')),
  'ai-prompts': lazy(() => import('../ai/PromptsScreen')),
  'agent-usage': lazy(() => import('../usage/UsageScreen')),
  'pet-system': lazy(() => import('../pet/PetScreen')),
  'ai-skills': lazy(() => import('../skills/SkillsScreen')),
};

function PanelLoading() {
  return <div aria-busy="true" className="min-h-40" />;
}

/** Renders the screen of `panel`, or the placeholder with the panel's name. */
export function PanelSwitch({ panel }: { panel: string }) {
  const t = useAdminTexts();
  const Screen = isPanelId(panel) ? PANEL_SCREENS[panel] : undefined;
  if (!Screen) {
    return <PanelPlaceholder name={isPanelId(panel) ? panelLabel(panel, t) : panel} />;
  }
  return (
    <Suspense fallback={<PanelLoading />}>
      <Screen key={panel} />
    </Suspense>
  );
}
