import { useId, type ReactNode } from 'react';
import { inputClass } from '../ui/styles';

/** A monospace text area with its label above and its hint below. */
export function TextAreaField(props: {
  label: string;
  value: string;
  rows: number;
  onChange: (value: string) => void;
  placeholder?: string;
  hint: ReactNode;
  className?: string;
}) {
  const id = useId();
  return (
    <div className={`space-y-1 ${props.className ?? ''}`}>
      <label htmlFor={id} className="block text-xs font-medium text-[var(--muted)]">
        {props.label}
      </label>
      <textarea
        id={id}
        rows={props.rows}
        spellCheck={false}
        value={props.value}
        placeholder={props.placeholder}
        onChange={(event) => props.onChange(event.target.value)}
        className={`${inputClass} h-auto py-2 font-mono`}
      />
      {props.hint}
    </div>
  );
}
