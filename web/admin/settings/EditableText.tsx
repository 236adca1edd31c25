import { useRef, useState } from 'react';
import { inputClass } from '../ui/styles';

/**
 * A text shown as a button until clicked, then an input: Enter or leaving the field applies a
 * changed text, Escape restores. A secret starts its input empty and hides what is typed.
 */
export function EditableText(props: {
  label: string;
  value: string;
  /** What the button shows instead of the value (a masked secret). */
  shown?: string;
  placeholder: string;
  secret?: boolean;
  disabled?: boolean;
  mono?: boolean;
  onApply: (value: string) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  // Escape unmounts the input; a blur arriving on the way out must not apply the draft.
  const dropped = useRef(false);
  const font = props.mono ? 'font-mono' : '';
  if (draft === null) {
    const text = props.shown ?? props.value;
    const visible = text || props.placeholder;
    return (
      <button
        type="button"
        // The name says which field this is and, as speech input needs, what the button shows.
        aria-label={props.label.includes(visible) ? props.label : `${props.label} — ${visible}`}
        disabled={props.disabled}
        onClick={() => {
          dropped.current = false;
          setDraft(props.secret ? '' : props.value);
        }}
        className={
          `min-h-8 w-full truncate rounded px-2 py-1 text-left text-sm ${font} ` +
          'hover:bg-black/5 focus-visible:outline-2 focus-visible:outline-[var(--accent)] ' +
          `dark:hover:bg-white/10 ${text ? '' : 'text-[var(--muted)] italic'}`
        }
      >
        {visible}
      </button>
    );
  }
  const apply = () => {
    if (dropped.current) return;
    dropped.current = true;
    setDraft(null);
    if (draft !== props.value) props.onApply(draft);
  };
  return (
    <input
      autoFocus
      aria-label={props.label}
      type={props.secret ? 'password' : 'text'}
      autoComplete={props.secret ? 'new-password' : 'off'}
      value={draft}
      placeholder={props.placeholder}
      className={`${inputClass} h-8 ${font}`}
      onChange={(event) => setDraft(event.target.value)}
      onBlur={apply}
      onKeyDown={(event) => {
        if (event.key === 'Enter') apply();
        if (event.key === 'Escape') {
          event.stopPropagation();
          dropped.current = true;
          setDraft(null);
        }
      }}
    />
  );
}
