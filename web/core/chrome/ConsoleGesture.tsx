import { useCallback, useEffect } from 'react';
import { useNavigate } from 'react-router';
import { useRoutePath } from '../nav';
import { usePlatform } from '../platform';
import { isConsoleShortcut } from './pullGesture';
import { PullIndicator } from './PullIndicator';
import { usePullToConsole, type PullInput } from './usePullToConsole';
import { PATHS } from '../nav/paths';

/**
 * The hidden ways into the console, for staff using the native apps: a keyboard shortcut
 * anywhere in the storefront and a long pull down on the home screen.
 */
export function ConsoleGesture() {
  const { isNativeApp, isMobileApp, isDesktopApp } = usePlatform();
  const path = useRoutePath();
  const navigate = useNavigate();
  const openConsole = useCallback(() => void navigate(PATHS.admin), [navigate]);

  useEffect(() => {
    if (!isNativeApp) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isConsoleShortcut(event)) return;
      event.preventDefault();
      openConsole();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [isNativeApp, openConsole]);

  let input: PullInput | null = null;
  if (path === PATHS.home) {
    if (isMobileApp) input = 'touch';
    else if (isDesktopApp) input = 'mouse';
  }
  const pull = usePullToConsole(input, openConsole);

  if (!input) return null;
  return <PullIndicator pull={pull} desktop={input === 'mouse'} />;
}
