export { ConsoleGesture } from './ConsoleGesture';
export { DesktopChrome, SIDEBAR_WIDTH_VAR } from './DesktopChrome';
export {
  DesktopChromeSlotsProvider,
  useDesktopChromeSlots,
  useSidebarCollapsed,
  type DesktopChromeSlots,
  type SignInDialogSlotProps,
} from './DesktopChromeSlots';
export { MobileAppHeader } from './MobileAppHeader';
export { MobileTabBar } from './MobileTabBar';
export { StatusBarSync } from './StatusBarSync';
export { SUPPORT_TOGGLE_EVENT } from './Sidebar';
export { bottomBarCounter, useBottomBarVisible, useCountBottomBar } from './bottomBarCounter';
export {
  clearPageTitle,
  pageTitleStore,
  setPageTitle,
  usePageTitle,
  useProductPageTitle,
} from './pageTitleStore';
