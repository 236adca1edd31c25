import { Dialog } from 'radix-ui';
import type { ReactNode } from 'react';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';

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

export const dialogContentClass =
  'fixed top-1/2 left-1/2 z-[80] max-h-[90vh] -translate-x-1/2 -translate-y-1/2 overflow-y-auto ' +
  'rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5 text-[var(--foreground)] shadow-xl';

// Radix keeps focus inside, closes on Escape and hands focus back to the opener.
export function ConfirmDialog({
  title,
  confirmLabel,
  cancelLabel,
  onConfirm,
  onClose,
  children,
  wide = false,
  confirmDisabled = false,
  cancelDisabled = false,
}: ConfirmDialogProps) {
  return (
    <Dialog.Root open onOpenChange={(open) => !open && !cancelDisabled && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[80] bg-black/50" />
        <Dialog.Content
          aria-describedby={undefined}
          className={`${dialogContentClass} ${wide ? 'w-[min(96vw,860px)]' : 'w-[min(92vw,440px)]'}`}
        >
          <Dialog.Title className="text-base font-semibold">{title}</Dialog.Title>
          <div className="mt-3 space-y-3 text-sm">{children}</div>
          <div className="mt-5 flex justify-end gap-2">
            <button
              type="button"
              className={secondaryButtonClass}
              disabled={cancelDisabled}
              onClick={onClose}
            >
              {cancelLabel}
            </button>
            <button
              type="button"
              className={primaryButtonClass}
              disabled={confirmDisabled}
              onClick={onConfirm}
            >
              {confirmLabel}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
