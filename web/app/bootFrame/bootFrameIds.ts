import type { Locale } from '../../core/i18n/localeCodes';

/** The title bar leaves room for the system's window buttons on macOS and draws its own elsewhere. */
export type TitleBarStyle = 'mac' | 'other';

/** The element the boot document draws its frame into, right before the page's root. */
export const BOOT_FRAME_HOLDER_ID = 'boot-frame';

/** The template carrying the frame for one language and title-bar style. */
export function bootFrameId(locale: Locale, titleBar: TitleBarStyle): string {
  return `boot-frame-${locale}-${titleBar}`;
}

/**
 * The meta element naming the main script. The boot document does not load the main script
 * itself: the boot script adds it, after the frame's first picture when there is one.
 */
export const MAIN_SCRIPT_META = 'lumora:main-script';
