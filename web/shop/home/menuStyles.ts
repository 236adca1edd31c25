// Looks of the filter row's buttons and menus, in both themes.

export const filterButtonClass =
  'inline-flex h-10 max-w-[16rem] shrink-0 items-center gap-1.5 rounded-xl border border-border ' +
  'bg-surface px-3 text-sm text-foreground shadow-sm transition-colors hover:bg-black/5 ' +
  'dark:hover:bg-white/10 focus-visible:outline-2 focus-visible:outline-offset-1 ' +
  'focus-visible:outline-accent data-[state=open]:bg-black/5 dark:data-[state=open]:bg-white/10';

export const menuContentClass =
  'z-[60] max-h-[min(24rem,var(--radix-dropdown-menu-content-available-height))] min-w-[11rem] ' +
  'overflow-y-auto rounded-xl border border-border bg-surface p-1 text-sm text-foreground shadow-lg';

export const menuItemClass =
  'flex cursor-default items-center gap-2 rounded-lg px-2.5 py-1.5 outline-none select-none ' +
  'data-[highlighted]:bg-black/5 data-[state=checked]:font-semibold ' +
  'dark:data-[highlighted]:bg-white/10 data-[state=open]:bg-black/5 dark:data-[state=open]:bg-white/10';

// The filter buttons are named for what they filter ("Filter by stock") while they show the current
// choice. The choice is drawn by the style sheet, so that it does not contradict the button's name,
// and given to assistive technology as the button's description instead.
export const drawnValueClass = 'truncate after:content-[attr(data-value)]';
