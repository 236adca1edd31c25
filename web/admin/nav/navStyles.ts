import { accentTextClass } from '../../core/chrome/sidebarStyles';

// Entries of the console's navigation lists, on the web and in the desktop sidebar.

export const navEntryClass =
  'flex h-9 w-full items-center gap-2.5 rounded-md px-2.5 text-left text-sm transition-colors ' +
  'focus-visible:outline-2 focus-visible:outline-[var(--accent)] ';

export const navIdleClass =
  'text-[var(--muted)] hover:bg-black/5 hover:text-[var(--foreground)] dark:hover:bg-white/10';

export const navActiveClass = `bg-[var(--accent)]/15 font-medium ${accentTextClass}`;

export { accentTextClass };
