import { X } from 'lucide-react';
import { Dialog } from 'radix-ui';
import { useRef } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { SignInForm } from './SignInForm';
import type { SignInSuccess } from './useSignInFlow';

export interface SignInDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Called with the new token and e-mail; the dialog closes itself afterwards. */
  onSuccess?: SignInSuccess;
}

/**
 * The sign-in form in a small modal. Escape, the backdrop and the close button close it, the
 * form's contents go with it, and the focus returns to whatever opened it.
 */
export function SignInDialog({ open, onOpenChange, onSuccess }: SignInDialogProps) {
  const t = useTexts('account');
  const opener = useRef<HTMLElement | null>(null);
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/50 backdrop-blur-[2px]" />
        <Dialog.Content
          data-sign-in-dialog=""
          onOpenAutoFocus={(event) => {
            // The focus has not moved yet: remember who opened the dialog.
            opener.current =
              document.activeElement instanceof HTMLElement ? document.activeElement : null;
            // Straight into the e-mail field rather than onto the method tabs.
            const field = (event.currentTarget as HTMLElement | null)?.querySelector('input');
            if (!field) return;
            event.preventDefault();
            field.focus();
          }}
          onCloseAutoFocus={(event) => {
            // Opened from outside (no trigger of its own), the dialog would leave the focus on
            // the page body; it goes back to the opener while that is still there.
            const back = opener.current;
            opener.current = null;
            if (!back?.isConnected) return;
            event.preventDefault();
            back.focus();
          }}
          className="fixed top-1/2 left-1/2 z-50 max-h-[calc(100dvh-2rem)] w-[calc(100vw-2rem)] max-w-sm -translate-x-1/2 -translate-y-1/2 overflow-y-auto rounded-2xl border border-border bg-surface p-6 text-foreground shadow-2xl focus:outline-none"
        >
          <Dialog.Title className="pr-8 text-lg font-semibold tracking-tight">
            {t('loginTitle')}
          </Dialog.Title>
          <Dialog.Description className="mt-1 mb-5 text-sm text-muted">
            {t('loginSubtitle')}
          </Dialog.Description>
          <SignInForm
            onSuccess={(token, email) => {
              onSuccess?.(token, email);
              onOpenChange(false);
            }}
          />
          {/* Last in the tab order: the fields come first. */}
          <Dialog.Close
            aria-label={t('close')}
            className="absolute top-3 right-3 flex h-9 w-9 items-center justify-center rounded-lg text-muted hover:bg-black/5 hover:text-foreground focus-visible:outline-2 focus-visible:outline-accent dark:hover:bg-white/10"
          >
            <X aria-hidden size={18} />
          </Dialog.Close>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
