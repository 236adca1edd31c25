import type { ReactNode } from 'react';

// Building blocks shared by the sales panel's cards, drawn with the theme's variables.

export function Card({
  title,
  aside,
  children,
  footer,
  labelledBy,
}: {
  title: ReactNode;
  aside?: ReactNode;
  children: ReactNode;
  footer?: ReactNode;
  labelledBy: string;
}) {
  return (
    <section
      aria-labelledby={labelledBy}
      className="min-w-0 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
    >
      <header className="mb-3 flex flex-wrap items-center justify-between gap-2">
        <h3 id={labelledBy} className="text-sm font-semibold text-[var(--foreground)]">
          {title}
        </h3>
        {aside}
      </header>
      {children}
      {footer && <p className="mt-3 text-xs text-[var(--muted)]">{footer}</p>}
    </section>
  );
}

/** A grey bar standing in for a figure or a row that has not arrived. */
export function Pulse({ className = 'h-5 w-full' }: { className?: string }) {
  return (
    <span
      aria-hidden
      className={`block animate-pulse rounded bg-black/10 dark:bg-white/10 ${className}`}
    />
  );
}

export function PulseRows({ count, busy }: { count: number; busy: boolean }) {
  return (
    <div aria-busy={busy} className="flex flex-col gap-2">
      {Array.from({ length: count }, (_, i) => (
        <Pulse key={i} className="h-6 w-full" />
      ))}
    </div>
  );
}

/** A row of buttons of which one is chosen; each says so with aria-pressed. */
export function Switch<T extends string | number>({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: ReadonlyArray<{ value: T; text: string }>;
  value: T;
  onChange: (value: T) => void;
}) {
  return (
    <div
      role="group"
      aria-label={label}
      className="inline-flex rounded-lg border border-[var(--border)] bg-[var(--background)] p-0.5"
    >
      {options.map((option) => {
        const chosen = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            aria-pressed={chosen}
            onClick={() => onChange(option.value)}
            className={`rounded-md px-3 py-1 text-xs font-medium focus-visible:outline-2 focus-visible:outline-[var(--accent)] ${
              chosen
                ? 'bg-slate-900 text-white dark:bg-slate-100 dark:text-slate-900'
                : 'text-[var(--foreground)] hover:bg-black/5 dark:hover:bg-white/10'
            }`}
          >
            {option.text}
          </button>
        );
      })}
    </div>
  );
}

export const upClass = 'text-green-700 dark:text-green-400';
export const downClass = 'text-red-700 dark:text-red-400';
export const mutedClass = 'text-[var(--muted)]';
export const tableClass = 'w-full text-left text-xs tabular-nums text-[var(--foreground)]';
export const headCellClass = 'py-1.5 pr-2 font-medium text-[var(--muted)]';
export const cellClass = 'border-t border-[var(--border)] py-1.5 pr-2';
export const secondaryButtonSmall =
  'rounded-md border border-[var(--border)] px-2.5 py-1 text-xs font-medium text-[var(--foreground)] ' +
  'hover:bg-black/5 focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10';
