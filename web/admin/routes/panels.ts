/**
 * The console's panels and both ways of listing them (the web and desktop sidebar, the mobile
 * overview), as one table: the lists below only name panels, so a label, icon or tint is written
 * once.
 */

export const PANEL_IDS = [
  'products',
  'sales',
  'settings',
  'agent-usage',
  'ai-prompts',
  'ai-skills',
  'pet-system',
  'support-sessions',
  'support-faq',
  'support-integration',
  'categories',
  'accsmarket',
  'buyaccs',
  'novproxy',
  'resend',
  'reconcile',
  'aftersales',
] as const;

export type PanelId = (typeof PANEL_IDS)[number];

export const INITIAL_PANEL: PanelId = 'products';

/** A label is a key of the console's messages, or a supplier's own name that is never translated. */
export type PanelLabel = { key: string } | { literal: string };

export interface PanelTabs {
  keys: readonly string[];
  defaultKey: string;
}

export interface PanelEntry {
  label: PanelLabel;
  icon: string;
  /** The tinted square behind the icon on the mobile overview. */
  tint: string;
  /** The mobile tile's icon where it differs from the sidebar's. */
  tileIcon?: string;
  tabs?: PanelTabs;
}

const SUPPLIER_TABS: PanelTabs = {
  keys: ['products', 'orders', 'settings'],
  defaultKey: 'products',
};

export const PANELS: Readonly<Record<PanelId, PanelEntry>> = {
  products: {
    label: { key: 'products' },
    icon: '📦',
    tint: '#eefaf1',
    tabs: { keys: ['all', 'add', 'search'], defaultKey: 'all' },
  },
  sales: { label: { key: 'salesMenu' }, icon: '📈', tint: '#eefaf1' },
  settings: { label: { key: 'settings' }, icon: '⚙️', tint: '#fbeee0' },
  'agent-usage': { label: { key: 'agentUsageMenu' }, icon: '📊', tint: '#e6f1fb' },
  'ai-prompts': { label: { key: 'aiPromptsMenu' }, icon: '📝', tint: '#e4f4fb' },
  'ai-skills': { label: { key: 'aiSkillsMenu' }, icon: '🧩', tint: '#fbe9ef' },
  'pet-system': { label: { key: 'petSystemMenu' }, icon: '🐧', tint: '#f0f6df' },
  'support-sessions': { label: { key: 'supportSessionsMenu' }, icon: '💬', tint: '#e4f4fb' },
  'support-faq': { label: { key: 'supportFaqMenu' }, icon: '❓', tint: '#eefaf1' },
  'support-integration': { label: { key: 'supportIntegrationMenu' }, icon: '🔌', tint: '#efe9fb' },
  categories: { label: { key: 'categoryMgmt' }, icon: '🗂️', tint: '#eefaf1' },
  accsmarket: {
    label: { literal: 'AccsMarket' },
    icon: '🛒',
    tint: '#fdeaea',
    tabs: SUPPLIER_TABS,
  },
  buyaccs: { label: { literal: 'BuyAccs' }, icon: '🛍️', tint: '#eefaf1', tabs: SUPPLIER_TABS },
  novproxy: { label: { literal: 'NOVPROXY' }, icon: '🌐', tint: '#e9edfd' },
  resend: { label: { literal: 'Resend' }, icon: '📬', tint: '#eafaf0' },
  reconcile: { label: { key: 'reconcileMenu' }, icon: '📒', tint: '#eefaf1' },
  aftersales: { label: { key: 'aftersalesMenu' }, icon: '📋', tint: '#fbeee0', tileIcon: '🛟' },
};

export function isPanelId(value: unknown): value is PanelId {
  return typeof value === 'string' && (PANEL_IDS as readonly string[]).includes(value);
}

/** A labelled set of panels: a collapsible sidebar group or a mobile overview section. */
export interface PanelGroup {
  key: string;
  /** Key of the console's messages. */
  label: string;
  icon?: string;
  panels: readonly PanelId[];
}

export type SidebarItem = { panel: PanelId } | { group: PanelGroup };

const SUPPORT_GROUP: PanelGroup = {
  key: 'support',
  label: 'supportMenu',
  icon: '🎧',
  panels: ['support-sessions', 'support-faq', 'support-integration'],
};

const SUPPLIER_GROUP: PanelGroup = {
  key: 'supplier',
  label: 'supplierMgmt',
  icon: '🏷️',
  panels: ['categories', 'accsmarket', 'buyaccs', 'novproxy', 'resend', 'reconcile'],
};

/** The web and desktop sidebar, top to bottom. */
export const SIDEBAR_ITEMS: readonly SidebarItem[] = [
  { panel: 'products' },
  { panel: 'sales' },
  { panel: 'settings' },
  { panel: 'agent-usage' },
  { panel: 'ai-prompts' },
  { panel: 'ai-skills' },
  { panel: 'pet-system' },
  { group: SUPPORT_GROUP },
  {
    group: { key: 'aftersales', label: 'aftersalesGroupMenu', icon: '🛟', panels: ['aftersales'] },
  },
  { group: SUPPLIER_GROUP },
];

/** The sections of the mobile overview, top to bottom. */
export const MOBILE_SECTIONS: readonly PanelGroup[] = [
  { key: 'core', label: 'm.grpCore', panels: ['products', 'sales', 'aftersales'] },
  SUPPORT_GROUP,
  { key: 'ai', label: 'm.grpAi', panels: ['agent-usage', 'ai-prompts', 'ai-skills', 'pet-system'] },
  SUPPLIER_GROUP,
  { key: 'system', label: 'm.grpSystem', panels: ['settings'] },
];

/** The group of the sidebar that holds a panel, if any. */
export function sidebarGroupOf(panel: PanelId): PanelGroup | undefined {
  for (const item of SIDEBAR_ITEMS) {
    if ('group' in item && item.group.panels.includes(panel)) return item.group;
  }
  return undefined;
}

/** A panel's label in the console's messages (or its own name). */
export function panelLabel(panel: PanelId, t: (key: string) => string): string {
  const { label } = PANELS[panel];
  return 'key' in label ? t(label.key) : label.literal;
}
