import { Dialog } from 'radix-ui';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { primaryButtonClass, secondaryButtonClass } from '../../ui/styles';

interface ConfirmDialogProps {
  title: string;
  /** Names what the action touches and how many. */
  description: string;
  confirmLabel: string;
  onConfirm: () => void;
  onClose: () => void;
}

// Bulk and destructive actions ask first, in a real dialog: Radix keeps focus inside, closes on
// Escape and hands focus back to the button that opened it.
export function ConfirmDialog({
  title,
  description,
  confirmLabel,
  onConfirm,
  onClose,
}: ConfirmDialogProps) {
  const t = useAdminTexts();
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[80] bg-black/50" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-[80] w-[min(92vw,420px)] -translate-x-1/2 -translate-y-1/2 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5 text-[var(--foreground)] shadow-xl">
          <Dialog.Title className="text-base font-semibold">{title}</Dialog.Title>
          <Dialog.Description className="mt-3 text-sm">{description}</Dialog.Description>
          <div className="mt-5 flex justify-end gap-2">
            <Dialog.Close className={secondaryButtonClass}>{t('lvConfirmCancel')}</Dialog.Close>
            <button
              type="button"
              className={primaryButtonClass}
              onClick={() => {
                onClose();
                onConfirm();
              }}
            >
              {confirmLabel}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
