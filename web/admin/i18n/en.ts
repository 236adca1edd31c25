import type zh from './zh';
import { salesTexts } from '../sales/texts';
import { ordersTexts } from '../orders/texts';
import { reconcileTexts } from '../reconcile/texts';
import { catalogueTexts } from '../catalogue/texts';
import { variantsTexts } from '../catalogue/variants/texts';
import { productsTexts } from '../products/texts';
import { settingsTexts } from '../settings/texts';
import { aiTexts } from '../ai/texts';
import { usageTexts } from '../usage/texts';
import { petTexts } from '../pet/texts';
import { skillsTexts } from '../skills/texts';

/** The console's texts in English, for every page language but Chinese. */
const en: typeof zh = {
  menu: 'Admin Menu',
  home: 'Home',
  products: 'Products',
  salesMenu: 'Sales',
  settings: 'Settings',
  agentUsageMenu: 'Usage Info',
  aiPromptsMenu: 'Prompts',
  aiSkillsMenu: 'Skills',
  petSystemMenu: 'Desktop Pet',
  supportMenu: 'Customer Service',
  supportSessionsMenu: 'Support Chats',
  supportFaqMenu: 'Support FAQ',
  supportIntegrationMenu: 'Integrations',
  aftersalesGroupMenu: 'After-sales',
  aftersalesMenu: 'Orders',
  supplierMgmt: 'Supplier Management',
  categoryMgmt: 'Category Management',
  reconcileMenu: 'Direct Reconcile',
  adminNav: 'Admin navigation',
  adminAccountLabel: 'Admin',
  adminLogout: 'Log out',
  adminLogoutConfirmTitle: 'Log out?',
  adminLogoutConfirmDesc: "You'll need to sign in again to access the admin.",
  adminLogoutCancel: 'Cancel',
  m: {
    brand: 'Admin',
    back: 'Back',
    exit: 'Exit admin',
    grpCore: 'Core ops',
    grpAi: 'AI and pet',
    grpSystem: 'System',
    mGmv: 'Today GMV',
    mOrders: 'Today orders',
    mPending: 'Awaiting agent',
    mOnline: 'Online',
    adminRole: 'Administrator',
    backToStore: 'Back to store',
    signOut: 'Sign out',
    tabOverview: 'Overview',
    tabProducts: 'Products',
    tabSupport: 'Support',
    tabAccount: 'Profile',
    figures: "Today's figures",
  },
  ...salesTexts.en,
  ...ordersTexts.en,
  ...reconcileTexts.en,
  ...catalogueTexts.en,
  ...variantsTexts.en,
  ...productsTexts.en,
  ...settingsTexts.en,
  ...aiTexts.en,
  ...usageTexts.en,
  ...petTexts.en,
  ...skillsTexts.en,
};

export default en;
