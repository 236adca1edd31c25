import type { ReactNode } from 'react';
import { DialogFrame } from '../ui/DialogFrame';

interface ConfirmDialogProps {
  title: string;
  confirmLabel: string;
  cancelLabel: string;
  onConfirm: () => void;
  onClose: () => void;
  children?: ReactNode;
  /** Wider dialogs for tools with tables. */
  wide?: boolean;
  confirmDisabled?: boolean;
  cancelDisabled?: boolean;
}

/** The products panel's dialogs: the console's frame with this panel's own button texts. */
export function ConfirmDialog(props: ConfirmDialogProps) {
  return (
    <DialogFrame
      title={props.title}
      confirm={props.confirmLabel}
      cancel={props.cancelLabel}
      disabled={props.confirmDisabled}
      cancelDisabled={props.cancelDisabled}
      onConfirm={props.onConfirm}
      onClose={props.onClose}
      widthClass={props.wide ? 'w-[min(96vw,860px)]' : 'w-[min(92vw,440px)]'}
    >
      {props.children}
    </DialogFrame>
  );
}
