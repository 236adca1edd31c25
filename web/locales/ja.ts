import type { MessageTable } from '../core/i18n/types';

export default {
  nav: {
    appTabs: {
      home: 'ホーム',
      categories: 'カテゴリ',
      orders: '注文',
      account: 'マイページ',
      recharge: 'チャージ',
      support: 'サポート',
    },
    brand: 'ヴァントリー',
  },
  common: {
    outOfStock: '在庫切れ',
    stock: '在庫',
    soldOut: '売り切れ',
    buy: '購入',
    autoDelivery: '自動配送',
    back: '戻る',
  },
  placeholder: {
    home: '商品カタログ',
    categories: 'すべてのカテゴリ',
    category: 'カテゴリ詳細',
    product: '商品詳細',
    orderSearch: '注文検索',
    orderDetail: '注文詳細',
    account: 'マイアカウント',
    recharge: '残高チャージ',
    security: 'パスワードとセキュリティ',
    ledger: '残高履歴',
    download: 'アプリをダウンロード',
    console: '管理コンソール',
  },
} satisfies MessageTable;
