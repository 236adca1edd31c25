import type { Locale } from '../../core/i18n/locales';
import { makeTexts, type Texts } from '../../core/i18n/format';
import en from './en';
import zh from './zh';

// The console's pieces in the desktop window's own sidebar (its navigation and the account
// menu) follow the page language in all four languages, while the console itself speaks only
// Chinese or English. Japanese and Korean carry just those few texts; the rest stay English.
type ChromeKey =
  | 'home'
  | 'adminNav'
  | 'adminAccountLabel'
  | 'adminLogout'
  | 'adminLogoutConfirmTitle'
  | 'adminLogoutConfirmDesc'
  | 'adminLogoutCancel'
  | 'products'
  | 'salesMenu'
  | 'settings'
  | 'agentUsageMenu'
  | 'aiPromptsMenu'
  | 'aiSkillsMenu'
  | 'petSystemMenu'
  | 'supportMenu'
  | 'supportSessionsMenu'
  | 'supportFaqMenu'
  | 'supportIntegrationMenu'
  | 'aftersalesGroupMenu'
  | 'aftersalesMenu'
  | 'supplierMgmt'
  | 'categoryMgmt'
  | 'reconcileMenu';

type ChromeTable = Record<ChromeKey, string>;

const ja: ChromeTable = {
  home: 'ホームへ戻る',
  adminNav: '管理ナビゲーション',
  adminAccountLabel: '管理者',
  adminLogout: 'ログアウト',
  adminLogoutConfirmTitle: 'ログアウトしますか？',
  adminLogoutConfirmDesc: '管理画面に入るには再度ログインが必要です。',
  adminLogoutCancel: 'キャンセル',
  products: '商品',
  salesMenu: '売上',
  settings: '設定',
  agentUsageMenu: '利用状況',
  aiPromptsMenu: 'プロンプト',
  aiSkillsMenu: 'スキル',
  petSystemMenu: 'デスクトップペット',
  supportMenu: 'カスタマーサービス',
  supportSessionsMenu: 'サポートチャット',
  supportFaqMenu: 'サポート FAQ',
  supportIntegrationMenu: '連携',
  aftersalesGroupMenu: 'アフターサービス',
  aftersalesMenu: '注文',
  supplierMgmt: '仕入先管理',
  categoryMgmt: 'カテゴリ管理',
  reconcileMenu: '直接注文の照合',
};

const ko: ChromeTable = {
  home: '홈으로',
  adminNav: '관리자 메뉴',
  adminAccountLabel: '관리자',
  adminLogout: '로그아웃',
  adminLogoutConfirmTitle: '로그아웃할까요?',
  adminLogoutConfirmDesc: '관리자 화면에 들어가려면 다시 로그인해야 합니다.',
  adminLogoutCancel: '취소',
  products: '상품',
  salesMenu: '매출',
  settings: '설정',
  agentUsageMenu: '사용량',
  aiPromptsMenu: '프롬프트',
  aiSkillsMenu: '스킬',
  petSystemMenu: '데스크톱 펫',
  supportMenu: '고객 서비스',
  supportSessionsMenu: '상담 채팅',
  supportFaqMenu: '상담 FAQ',
  supportIntegrationMenu: '연동',
  aftersalesGroupMenu: '애프터서비스',
  aftersalesMenu: '주문',
  supplierMgmt: '공급처 관리',
  categoryMgmt: '카테고리 관리',
  reconcileMenu: '직접 주문 대사',
};

const TABLES: Record<Locale, ChromeTable> = { zh, en, ja, ko };

/** The chrome pieces' texts in the page language; English for a language not listed. */
export function chromeTexts(locale: string): Texts {
  const table = (TABLES as Record<string, ChromeTable | undefined>)[locale] ?? TABLES.en;
  return makeTexts(table, 'admin', locale in TABLES ? locale : 'en');
}
