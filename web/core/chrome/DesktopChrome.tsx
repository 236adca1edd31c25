import { usePlatform } from '../platform';

/** Title bar of the desktop shell; the whole bar lets the user drag the window. */
export function DesktopChrome() {
  const { isDesktopApp } = usePlatform();
  if (!isDesktopApp) return null;
  return (
    <div
      data-window-drag-region
      className="fixed inset-x-0 top-0 z-40 h-10 border-b border-[var(--border)] bg-[var(--surface)]"
    />
  );
}
