import type { MessageTable } from '../core/i18n/types';

export default {
  nav: {
    appTabs: {
      home: '首页',
      categories: '分类',
      orders: '订单',
      account: '我的',
      recharge: '充值',
      support: '客服',
    },
    brand: '万特利',
  },
  common: {
    outOfStock: '缺货',
    stock: '库存',
    soldOut: '已售罄',
    buy: '购买',
    autoDelivery: '自动发货',
    back: '返回',
  },
  placeholder: {
    home: '商品目录',
    categories: '全部分类',
    category: '分类详情',
    product: '商品详情',
    orderSearch: '订单查询',
    orderDetail: '订单详情',
    account: '我的账户',
    recharge: '余额充值',
    security: '密码与安全',
    ledger: '余额明细',
    download: '下载客户端',
    console: '管理后台',
  },
} satisfies MessageTable;
