import { useId, type ReactNode } from 'react';
import { inputClass } from '../../ui/styles';

/** What a structural change moves, as plain lines under the dialog's text. */
export function Facts({ lines }: { lines: string[] }) {
  return (
    <ul className="list-disc space-y-0.5 rounded-lg bg-black/5 py-2 pr-3 pl-7 text-xs dark:bg-white/10">
      {lines.map((line) => (
        <li key={line}>{line}</li>
      ))}
    </ul>
  );
}

export function LabelledSelect(props: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  children: ReactNode;
}) {
  const id = useId();
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block font-medium">
        {props.label}
      </label>
      <select
        id={id}
        value={props.value}
        onChange={(event) => props.onChange(event.target.value)}
        className={inputClass}
      >
        {props.children}
      </select>
    </div>
  );
}
