import type { MessageTable } from '../core/i18n/types';

export default {
  nav: {
    appTabs: {
      home: '홈',
      categories: '카테고리',
      orders: '주문',
      account: '내 계정',
      recharge: '충전',
      support: '고객센터',
    },
    brand: '반트리',
  },
  common: {
    outOfStock: '품절',
    stock: '재고',
    soldOut: '매진',
    buy: '구매',
    autoDelivery: '자동 발송',
    back: '뒤로',
  },
  placeholder: {
    home: '상품 목록',
    categories: '전체 카테고리',
    category: '카테고리 상세',
    product: '상품 상세',
    orderSearch: '주문 조회',
    orderDetail: '주문 상세',
    account: '내 계정',
    recharge: '잔액 충전',
    security: '비밀번호 및 보안',
    ledger: '잔액 내역',
    download: '앱 다운로드',
    console: '관리자 콘솔',
  },
} satisfies MessageTable;
