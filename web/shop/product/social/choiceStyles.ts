// The type, variant and payment-group buttons share one look in both themes.

export const choiceClass =
  'flex min-h-11 flex-col items-start gap-0.5 rounded-xl border-2 px-3 py-2 text-left text-sm ' +
  'transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 ' +
  'focus-visible:outline-accent disabled:cursor-not-allowed disabled:opacity-40';

export const choiceOn =
  'border-emerald-600 bg-emerald-50 text-emerald-950 dark:border-emerald-400 ' +
  'dark:bg-emerald-950/50 dark:text-emerald-50';

export const choiceOff = 'border-border hover:bg-black/5 dark:hover:bg-white/10';

export const fieldClass =
  'w-full rounded-xl border border-border bg-surface px-3 py-2.5 text-sm outline-none ' +
  'focus-visible:ring-2 focus-visible:ring-accent';
