import type { MessageTable } from '../core/i18n/types';

export default {
  nav: {
    appTabs: {
      home: 'Home',
      categories: 'Categories',
      orders: 'Orders',
      account: 'Account',
      recharge: 'Top up',
      support: 'Support',
    },
    brand: 'Vantry',
  },
  common: {
    outOfStock: 'Out of stock',
    stock: 'Stock',
    soldOut: 'Sold out',
    buy: 'Buy',
    autoDelivery: 'Auto delivery',
    back: 'Back',
  },
  placeholder: {
    home: 'Catalogue',
    categories: 'All categories',
    category: 'Category',
    product: 'Product details',
    orderSearch: 'Order lookup',
    orderDetail: 'Order details',
    account: 'My account',
    recharge: 'Top up balance',
    security: 'Password & security',
    ledger: 'Balance history',
    download: 'Download the app',
    console: 'Admin console',
  },
} satisfies MessageTable;
