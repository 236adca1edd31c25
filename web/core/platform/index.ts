import { applyPlatformAttributes } from './detect';

export {
  DEFAULT_PLATFORM,
  MOBILE_SHELL_SCHEME,
  detectPlatform,
  isNativeShell,
  type PlatformOs,
  type PlatformRecord,
  type PlatformShell,
  type PlatformWindow,
} from './detect';
export { usePlatform } from './usePlatform';

// Stamp the root element as soon as the main script evaluates, before React renders, so the
// shell styles apply to the very first frame. A failure only costs the shell styling.
try {
  if (typeof document !== 'undefined') applyPlatformAttributes(document.documentElement);
} catch {
  // ignored on purpose
}
