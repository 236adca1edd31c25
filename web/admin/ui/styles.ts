// Looks shared by the console's forms and dialogs, in both themes.

export const inputClass =
  'h-10 w-full rounded-lg border border-[var(--border)] bg-[var(--background)] px-3 text-sm ' +
  'text-[var(--foreground)] outline-none focus-visible:border-[var(--accent)] ' +
  'focus-visible:ring-2 focus-visible:ring-[var(--accent)]/40';

export const buttonClass =
  'inline-flex h-10 items-center justify-center gap-2 rounded-lg px-4 text-sm font-medium ' +
  'transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 ' +
  'focus-visible:outline-[var(--accent)] disabled:cursor-not-allowed disabled:opacity-60';

export const primaryButtonClass = `${buttonClass} bg-slate-900 text-white hover:bg-slate-700 dark:bg-slate-100 dark:text-slate-900 dark:hover:bg-white`;

export const secondaryButtonClass = `${buttonClass} border border-[var(--border)] bg-[var(--surface)] text-[var(--foreground)] hover:bg-black/5 dark:hover:bg-white/10`;

export const errorTextClass = 'text-sm text-orange-700 dark:text-orange-400';
export const infoTextClass = 'text-sm text-green-700 dark:text-green-400';
