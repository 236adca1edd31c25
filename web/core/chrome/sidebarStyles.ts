// Shared looks of the sidebar's controls and its upward menus, in both themes.

export const sidebarControlClass =
  'flex h-9 items-center gap-2 rounded-md px-2.5 text-sm text-[var(--muted)] transition-colors ' +
  'hover:bg-black/5 hover:text-[var(--foreground)] dark:hover:bg-white/10 ' +
  'focus-visible:outline-2 focus-visible:outline-[var(--accent)] ' +
  'data-[state=open]:bg-black/5 dark:data-[state=open]:bg-white/10';

export const menuContentClass =
  'z-[70] min-w-[10rem] rounded-lg border border-[var(--border)] bg-[var(--surface)] p-1 ' +
  'text-sm text-[var(--foreground)] shadow-lg';

export const menuItemClass =
  'flex cursor-default select-none items-center gap-2 rounded-md px-2 py-1.5 outline-none ' +
  'data-[highlighted]:bg-black/5 dark:data-[highlighted]:bg-white/10';

/** Accent-coloured text, a shade deeper than the accent itself so small labels stay legible. */
export const accentTextClass = 'text-amber-800 dark:text-amber-400';
