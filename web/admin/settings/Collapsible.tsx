import { useId, useState, type ReactNode } from 'react';
import { useAdminTexts } from '../i18n/AdminMessages';

/** A titled card of the settings panel whose body opens on demand. */
export function Collapsible(props: { title: string; desc?: string; children: ReactNode }) {
  const t = useAdminTexts();
  const [open, setOpen] = useState(false);
  const body = useId();
  return (
    <section
      aria-label={props.title}
      className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
    >
      <div className="flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <h2 className="text-base font-semibold">{props.title}</h2>
          {props.desc && <p className="text-xs text-[var(--muted)]">{props.desc}</p>}
        </div>
        <button
          type="button"
          aria-expanded={open}
          aria-controls={body}
          className={
            // The accent colour itself is too light for small text on the card.
            'rounded px-2 py-1 text-sm text-amber-800 focus-visible:outline-2 ' +
            'focus-visible:outline-[var(--accent)] dark:text-amber-300'
          }
          onClick={() => setOpen(!open)}
        >
          {open ? t('collapse') : t('expand')}
        </button>
      </div>
      <div id={body} hidden={!open} className="mt-3">
        {props.children}
      </div>
    </section>
  );
}
