// The boot document can carry the window's frame and the home screen's header, drawn at build
// time and shown before the main script has run (see app/bootFrame). The page takes over from
// it in place: what it shows must look the same as the page's own first frame.

/** Set on <html> by the boot document's script when it has drawn its frame. */
export const BOOT_FRAME_ATTRIBUTE = 'data-boot-frame';

/** Remembers whether the catalogue last came in audit mode, whose header reads differently. */
export const AUDIT_MODE_STORAGE_KEY = 'lumora:home:audit';

/** Whether this page load started from the boot document's frame. */
export function startedFromBootFrame(): boolean {
  return (
    typeof document !== 'undefined' && document.documentElement.hasAttribute(BOOT_FRAME_ATTRIBUTE)
  );
}
