// The account screens' controls, one look in both themes: slate on light, amber on dark.

export const inputClass =
  'h-11 w-full rounded-lg border border-border bg-background px-3 text-sm text-foreground ' +
  'placeholder:text-muted focus-visible:border-accent focus-visible:ring-2 ' +
  'focus-visible:ring-accent/40 focus-visible:outline-none';

export const primaryButtonClass =
  'inline-flex h-11 w-full items-center justify-center gap-2 rounded-lg px-4 text-sm ' +
  'font-semibold transition-colors bg-slate-900 text-white hover:bg-slate-800 ' +
  'dark:bg-amber-500 dark:text-slate-950 dark:hover:bg-amber-400 ' +
  'focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent ' +
  'disabled:cursor-not-allowed disabled:opacity-50';

export const secondaryButtonClass =
  'inline-flex h-11 w-full items-center justify-center gap-2 rounded-lg border border-border ' +
  'px-4 text-sm font-medium text-foreground transition-colors hover:bg-black/5 ' +
  'dark:hover:bg-white/10 focus-visible:outline-2 focus-visible:outline-offset-2 ' +
  'focus-visible:outline-accent';

export const linkButtonClass =
  'rounded text-sm font-medium text-sky-700 underline-offset-2 hover:underline ' +
  'dark:text-sky-400 focus-visible:outline-2 focus-visible:outline-offset-2 ' +
  'focus-visible:outline-accent disabled:cursor-not-allowed disabled:text-muted ' +
  'disabled:no-underline';

export const cardClass =
  'rounded-2xl border border-border bg-surface p-6 text-foreground shadow-sm';
