import type { MessageTree } from '../../core/i18n/types';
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

/** The console's texts in Chinese. */
const zh = {
  menu: '管理菜单',
  home: '返回首页',
  products: '商品管理',
  salesMenu: '销售数据',
  settings: '全局设置',
  agentUsageMenu: '用量信息',
  aiPromptsMenu: '提示词',
  aiSkillsMenu: '技能',
  petSystemMenu: '桌面宠物',
  supportMenu: '客服中心',
  supportSessionsMenu: '客服会话',
  supportFaqMenu: '客服知识库',
  supportIntegrationMenu: '渠道集成',
  aftersalesGroupMenu: '售后服务',
  aftersalesMenu: '订单管理',
  supplierMgmt: '供应商管理',
  categoryMgmt: '分类管理',
  reconcileMenu: '直购对账',
  adminNav: '后台导航',
  adminAccountLabel: '管理员',
  adminLogout: '退出登录',
  adminLogoutConfirmTitle: '确认退出登录？',
  adminLogoutConfirmDesc: '退出后需要重新登录才能进入后台。',
  adminLogoutCancel: '取消',
  m: {
    brand: '后台',
    back: '返回',
    exit: '退出后台',
    grpCore: '核心业务',
    grpAi: 'AI 与宠物',
    grpSystem: '系统',
    mGmv: '今日成交额',
    mOrders: '今日订单',
    mPending: '待人工接待',
    mOnline: '在线',
    adminRole: '管理员',
    backToStore: '返回商城',
    signOut: '退出登录',
    tabOverview: '概览',
    tabProducts: '商品',
    tabSupport: '客服',
    tabAccount: '我的',
    figures: '今日概况',
  },
  ...salesTexts.zh,
  ...ordersTexts.zh,
  ...reconcileTexts.zh,
  ...catalogueTexts.zh,
  ...variantsTexts.zh,
  ...productsTexts.zh,
  ...settingsTexts.zh,
  ...aiTexts.zh,
  ...usageTexts.zh,
  ...petTexts.zh,
  ...skillsTexts.zh,
} satisfies MessageTree;

export default zh;
