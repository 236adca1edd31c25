import { Dialog } from 'radix-ui';
import { useId, useState, type ReactNode } from 'react';
import { useAdminTexts } from '../i18n/AdminMessages';
import { inputClass, primaryButtonClass, secondaryButtonClass } from './styles';

interface FrameProps {
  title: string;
  confirm: string;
  /** The cancel button's text; the console's "Cancel" by default. */
  cancel?: string;
  busy?: boolean;
  disabled?: boolean;
  /** Keeps the dialog open (Escape and the cancel button too) while something must finish. */
  cancelDisabled?: boolean;
  onConfirm: () => void;
  onClose: () => void;
  children: ReactNode;
  /** The dialog's width class; a comfortable form width by default. */
  widthClass?: string;
  wide?: boolean;
}

/** The frame of every console dialog, for the few that draw their own buttons. */
export const dialogContentClass =
  'fixed top-1/2 left-1/2 z-[80] max-h-[90vh] -translate-x-1/2 -translate-y-1/2 ' +
  'overflow-y-auto rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5 ' +
  'text-[var(--foreground)] shadow-xl';

// Radix keeps focus inside, closes on Escape and hands focus back to the opener.
export function DialogFrame(props: FrameProps) {
  const { title, confirm, busy, disabled, cancelDisabled, onConfirm, onClose, children } = props;
  const t = useAdminTexts();
  const width = props.widthClass ?? (props.wide ? 'w-[min(94vw,640px)]' : 'w-[min(92vw,460px)]');
  return (
    <Dialog.Root open onOpenChange={(open) => !open && !cancelDisabled && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[80] bg-black/50" />
        <Dialog.Content aria-describedby={undefined} className={`${dialogContentClass} ${width}`}>
          <Dialog.Title className="text-base font-semibold">{title}</Dialog.Title>
          <div className="mt-3 space-y-3 text-sm">{children}</div>
          <div className="mt-5 flex justify-end gap-2">
            <button
              type="button"
              className={secondaryButtonClass}
              disabled={cancelDisabled}
              onClick={onClose}
            >
              {props.cancel ?? t('adminCancel')}
            </button>
            <button
              type="button"
              className={primaryButtonClass}
              aria-busy={busy}
              disabled={disabled || busy}
              onClick={onConfirm}
            >
              {confirm}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** A destructive action's question, naming what goes and how much. */
export function ConfirmDialog(props: {
  title: string;
  lines: string[];
  confirm: string;
  onConfirm: () => void;
  onClose: () => void;
}) {
  return (
    <DialogFrame
      title={props.title}
      confirm={props.confirm}
      onConfirm={() => {
        props.onClose();
        props.onConfirm();
      }}
      onClose={props.onClose}
    >
      {props.lines.map((line) => (
        <p key={line}>{line}</p>
      ))}
    </DialogFrame>
  );
}

/** Asks for one code; an empty answer does nothing. */
export function PromptDialog(props: {
  title: string;
  label: string;
  confirm: string;
  onSubmit: (value: string) => void;
  onClose: () => void;
}) {
  const [value, setValue] = useState('');
  const id = useId();
  const submit = () => {
    props.onClose();
    if (value.trim()) props.onSubmit(value.trim());
  };
  return (
    <DialogFrame
      title={props.title}
      confirm={props.confirm}
      onConfirm={submit}
      onClose={props.onClose}
    >
      <label htmlFor={id} className="block font-medium">
        {props.label}
      </label>
      <input
        id={id}
        autoFocus
        value={value}
        className={inputClass}
        onChange={(event) => setValue(event.target.value)}
        onKeyDown={(event) => event.key === 'Enter' && submit()}
      />
    </DialogFrame>
  );
}

/** A labelled on/off switch. */
export function Toggle(props: {
  label: string;
  checked: boolean;
  onChange: (next: boolean) => void;
  disabled?: boolean;
  /** A tooltip; with `hideLabel` the label is only the switch's accessible name. */
  title?: string;
  hideLabel?: boolean;
}) {
  return (
    <label className="inline-flex cursor-pointer items-center gap-2 text-sm">
      <button
        type="button"
        role="switch"
        aria-checked={props.checked}
        aria-label={props.label}
        title={props.title}
        disabled={props.disabled}
        onClick={() => props.onChange(!props.checked)}
        className={
          'relative h-5 w-9 rounded-full transition-colors focus-visible:outline-2 ' +
          'focus-visible:outline-offset-2 focus-visible:outline-[var(--accent)] ' +
          (props.checked ? 'bg-emerald-600 dark:bg-emerald-500' : 'bg-slate-300 dark:bg-slate-600')
        }
      >
        <span
          className={
            'absolute top-0.5 left-0.5 h-4 w-4 rounded-full bg-white transition-transform ' +
            (props.checked ? 'translate-x-4' : '')
          }
        />
      </button>
      {!props.hideLabel && <span aria-hidden>{props.label}</span>}
    </label>
  );
}

/** A text field with its label above. */
export function Field(props: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  type?: string;
  disabled?: boolean;
  invalid?: boolean;
}) {
  const id = useId();
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-xs font-medium text-[var(--muted)]">
        {props.label}
      </label>
      <input
        id={id}
        type={props.type ?? 'text'}
        value={props.value}
        placeholder={props.placeholder}
        disabled={props.disabled}
        aria-invalid={props.invalid || undefined}
        onChange={(event) => props.onChange(event.target.value)}
        className={`${inputClass} ${props.invalid ? 'border-red-500' : ''}`}
      />
    </div>
  );
}
