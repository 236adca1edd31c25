import { Dialog } from 'radix-ui';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { useSupportHandle } from '../../core/runtimeConfig';

interface NoticeDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** What to check before ordering. No close button: the backdrop or Escape dismisses it. */
export function NoticeDialog({ open, onOpenChange }: NoticeDialogProps) {
  const t = useTexts('home');
  const handle = useSupportHandle(open);
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/50 backdrop-blur-[2px]" />
        <Dialog.Content
          data-notice-dialog=""
          className="fixed top-1/2 left-1/2 z-50 max-h-[calc(100dvh-2rem)] w-[calc(100vw-2rem)] max-w-md -translate-x-1/2 -translate-y-1/2 overflow-y-auto rounded-2xl border border-border bg-surface p-6 text-foreground shadow-2xl focus:outline-none"
        >
          <p className="text-xs font-semibold tracking-widest text-amber-800 uppercase dark:text-amber-400">
            Notice
          </p>
          <Dialog.Title className="mt-1 text-lg font-semibold tracking-tight">
            {t('noticeTitle')}
          </Dialog.Title>
          <Dialog.Description className="mt-4 rounded-xl border border-amber-300/60 bg-amber-50 p-3 text-sm leading-relaxed text-amber-950 dark:border-amber-500/30 dark:bg-amber-950/40 dark:text-amber-100">
            {t('noticeContent1')}
          </Dialog.Description>
          <p className="mt-3 text-sm leading-relaxed text-muted">{t('noticeContent2')}</p>
          {handle && (
            <p className="mt-4 text-sm">
              {t('support')}:{' '}
              <a
                href={`https://t.me/${handle}`}
                target="_blank"
                rel="noreferrer noopener"
                className="font-medium text-sky-700 underline-offset-2 hover:underline focus-visible:outline-2 focus-visible:outline-accent dark:text-sky-400"
              >
                @{handle}
              </a>
            </p>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
