// Looks shared by the products panel and the product editor.

export const sectionClass =
  'space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4';

export const tabTriggerClass =
  'rounded-md px-3 py-1.5 text-sm font-medium text-[var(--muted-foreground)] ' +
  'data-[state=active]:bg-[var(--surface)] data-[state=active]:text-[var(--foreground)] ' +
  'data-[state=active]:shadow focus-visible:outline-2 focus-visible:outline-[var(--accent)]';

export const tabListClass = 'inline-flex gap-1 rounded-lg bg-black/5 p-1 dark:bg-white/10';

export const rowClass = 'rounded-lg border border-[var(--border)] bg-[var(--surface)] p-3 text-sm';

export const badgeClass = 'rounded-full bg-black/5 px-2 py-0.5 text-xs dark:bg-white/10';
