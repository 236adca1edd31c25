// The boot document's own script, bundled at build time into one inline script that runs as the
// document is parsed, long before the main script. Inside the desktop window, on the home screen,
// it draws the frame and the header prepared at build time; the page then takes over in place.
import { AUDIT_MODE_STORAGE_KEY, BOOT_FRAME_ATTRIBUTE } from '../../core/bootFrame';
import { readStoredLocale } from '../../core/i18n/localeCodes';
import {
  applyPlatformAttributes,
  detectPlatform,
  type PlatformWindow,
} from '../../core/platform/detect';
import { readStorage } from '../../core/storage';
import { BOOT_FRAME_HOLDER_ID, MAIN_SCRIPT_META, bootFrameId } from './bootFrameIds';

const HOLDER_STYLE =
  'position:fixed;inset:0;z-index:2147483647;overflow:hidden;background:var(--background)';

/** Whether an address's hash opens the home screen (the page routes on the hash). */
export function opensHome(hash: string): boolean {
  const path = hash.replace(/^#/, '').split('?')[0];
  return path === '' || path === '/';
}

// The page's own frame is complete once it has the title bar, the sidebar's navigation and, on
// the home screen, the header.
function pageFrameDrawn(root: Element, onHome: boolean): boolean {
  return (
    root.querySelector('header[data-window-drag-region]') !== null &&
    root.querySelector('[data-chrome-sidebar] nav') !== null &&
    (!onHome || root.querySelector('[data-screen="home"] h1') !== null)
  );
}

/**
 * Draws the prepared frame when this is the desktop window opening the home screen; answers
 * whether it did. The frame covers the window, is inert (its controls do nothing until the page
 * runs) and leaves as soon as the page's root holds its own frame: mutation observers run before
 * the next paint, so the swap happens within one picture.
 */
export function showBootFrame(win: Window & typeof globalThis): boolean {
  const doc = win.document;
  const platform = detectPlatform(win as unknown as PlatformWindow);
  if (!platform.isDesktopApp || !opensHome(win.location.hash)) return false;
  // In audit mode the header reads differently; the page draws it itself.
  if (readStorage(AUDIT_MODE_STORAGE_KEY) === '1') return false;
  const titleBar = platform.os === 'macos' ? 'mac' : 'other';
  const template = doc.getElementById(bootFrameId(readStoredLocale(), titleBar));
  const root = doc.getElementById('root');
  if (!template || !('content' in template) || !root?.parentNode) return false;

  applyPlatformAttributes(doc.documentElement, platform);
  const holder = doc.createElement('div');
  holder.id = BOOT_FRAME_HOLDER_ID;
  holder.setAttribute('inert', '');
  // Laid over the page's root rather than before it: the root lays out in its real place
  // underneath, so when the cover lifts nothing moves.
  holder.style.cssText = HOLDER_STYLE;
  holder.appendChild((template as HTMLTemplateElement).content.cloneNode(true));
  root.parentNode.insertBefore(holder, root);
  doc.documentElement.setAttribute(BOOT_FRAME_ATTRIBUTE, '');
  // The engine holds back the first layout of a document still being parsed for a while after
  // it was created; asking for a size lays the frame out now, so its first picture is not held
  // back with it.
  void holder.offsetHeight;

  const observer = new win.MutationObserver(() => {
    if (!pageFrameDrawn(root, opensHome(win.location.hash))) return;
    observer.disconnect();
    holder.remove();
  });
  observer.observe(root, { childList: true, subtree: true });
  return true;
}

// Without a frame to show (or if the picture never comes, in a hidden window) the main script
// starts at once, or after this long.
const FIRST_PICTURE_WAIT_MS = 100;

/**
 * Adds the main script. Running it takes a few hundred milliseconds during which nothing is
 * painted, so with a frame on screen it waits until that frame's first picture is out: the
 * animation-frame callback runs right before that picture, the timer right after it.
 */
export function startMainScript(win: Window & typeof globalThis, afterFirstPicture: boolean): void {
  const doc = win.document;
  let started = false;
  const start = () => {
    if (started) return;
    started = true;
    const source = doc.querySelector(`meta[name="${MAIN_SCRIPT_META}"]`)?.getAttribute('content');
    if (!source) return;
    const script = doc.createElement('script');
    script.type = 'module';
    script.src = source;
    doc.head.appendChild(script);
  };
  if (!afterFirstPicture) {
    start();
    return;
  }
  win.requestAnimationFrame(() => win.setTimeout(start, 0));
  win.setTimeout(start, FIRST_PICTURE_WAIT_MS);
}
