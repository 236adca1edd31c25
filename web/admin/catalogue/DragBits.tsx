import type { ReactNode } from 'react';

/** The six-dot handle a row is dragged by; Alt+ArrowUp/Down moves the row from the keyboard. */
export function DragGrip({ label }: { label: string }) {
  return (
    <button
      type="button"
      data-drag-grip=""
      aria-label={label}
      title={label}
      className="cursor-grab touch-none rounded px-1 text-[var(--muted)] select-none hover:text-[var(--foreground)] focus-visible:outline-2 focus-visible:outline-[var(--accent)] active:cursor-grabbing"
    >
      <svg width="10" height="16" viewBox="0 0 10 16" aria-hidden fill="currentColor">
        {[2, 8, 14].map((y) => (
          <g key={y}>
            <circle cx="2" cy={y} r="1.5" />
            <circle cx="8" cy={y} r="1.5" />
          </g>
        ))}
      </svg>
    </button>
  );
}

/**
 * A place a dragged row can be dropped on. The drag engine finds it by `data-cross-drop` and marks
 * the one under the pointer with `data-hot="1"`.
 */
export function DropSlot(props: {
  dropKey: string;
  overlay?: boolean;
  /** An overlay that stays beneath the rows around it, so their own slots show on top. */
  under?: boolean;
  className?: string;
  children?: ReactNode;
}) {
  const layer = props.under ? 'z-0' : 'z-40';
  const place = props.overlay ? `absolute inset-0 ${layer}` : 'relative';
  return (
    <div
      data-cross-drop={props.dropKey}
      className={
        `${place} flex items-center justify-center rounded-lg border-2 border-dashed ` +
        'border-emerald-600 bg-emerald-50/90 px-3 py-2 text-sm font-medium text-emerald-800 ' +
        'data-[hot=1]:bg-emerald-200 dark:bg-emerald-950/90 dark:text-emerald-200 ' +
        `dark:data-[hot=1]:bg-emerald-800 ${props.className ?? ''}`
      }
    >
      {props.children}
    </div>
  );
}
