import { SendHorizontal, Smile, X } from 'lucide-react';
import { useLayoutEffect, useRef, type KeyboardEvent, type RefObject } from 'react';
import type { Texts } from '../../i18n/LocaleProvider';
import { toast } from '../../toast';
import { ChatImage, EmojiPicker, insertEmojiCode } from '../render';
import type { ChatController } from './chatController';
import type { ChatState } from './chatState';
import { pastedFile, type ImageProblem } from './upload';

const PROBLEM_TEXT: Record<ImageProblem, string> = {
  invalid: 'imageInvalid',
  tooLarge: 'imageTooLarge',
  failed: 'imageFailed',
};

const iconButton =
  'flex h-9 w-9 shrink-0 items-center justify-center rounded-lg text-[var(--muted)] ' +
  'hover:bg-black/5 hover:text-[var(--foreground)] dark:hover:bg-white/10 ' +
  'focus-visible:outline-2 focus-visible:outline-[var(--accent)] disabled:opacity-40';

/** The pending picture and the text field with its emoji and send buttons. */
export function Composer({
  chat,
  state,
  pageLocale,
  t,
  fieldRef,
}: {
  chat: ChatController;
  state: ChatState;
  pageLocale: string;
  t: Texts;
  fieldRef: RefObject<HTMLTextAreaElement | null>;
}) {
  const { draft, pendingImage, uploading, emojiOpen, sending } = state;
  const areaRef = useRef<HTMLDivElement>(null);
  const caret = useRef<number | null>(null);
  const canSend = (draft.trim() !== '' || pendingImage !== null) && sending === 0 && !uploading;

  // After an emoji is put in, the caret goes right behind it.
  useLayoutEffect(() => {
    const field = fieldRef.current;
    if (caret.current === null || !field) return;
    field.focus();
    field.setSelectionRange(caret.current, caret.current);
    caret.current = null;
  }, [draft, fieldRef]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // Enter while an input method is composing belongs to the input method.
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    chat.submitDraft();
  };

  return (
    <div
      ref={areaRef}
      className="relative border-t border-[var(--border)]"
      onKeyDown={(event) => {
        // With the picker open, Escape closes the picker and leaves the panel open.
        if (event.key !== 'Escape' || !emojiOpen) return;
        event.stopPropagation();
        chat.setEmojiOpen(false);
      }}
    >
      <EmojiPicker
        open={emojiOpen}
        locale={pageLocale}
        containerRef={areaRef}
        onClose={() => chat.setEmojiOpen(false)}
        onPick={(code) => {
          const next = insertEmojiCode(fieldRef.current, draft, code);
          caret.current = next.caret;
          chat.setDraft(next.value);
        }}
      />
      {uploading && (
        <p role="status" className="px-3 pt-2 text-xs text-[var(--muted)]">
          {t('imageUploading')}
        </p>
      )}
      {pendingImage && !uploading && (
        <div className="relative mx-3 mt-2 w-16">
          <ChatImage url={pendingImage} alt={t('imageAlt')} variant="thumbnail" />
          <button
            type="button"
            aria-label={t('imageRemove')}
            onClick={() => chat.removeImage()}
            className="absolute -right-2 -top-2 flex h-5 w-5 items-center justify-center rounded-full bg-slate-900/80 text-white focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
          >
            <X aria-hidden size={12} />
          </button>
        </div>
      )}
      <div className="flex items-end gap-1 p-2">
        <textarea
          ref={fieldRef}
          value={draft}
          rows={1}
          placeholder={t('placeholder')}
          aria-label={t('placeholder')}
          onChange={(event) => chat.setDraft(event.target.value)}
          onKeyDown={onKeyDown}
          onPaste={(event) => {
            const file = pastedFile(event.clipboardData?.items);
            if (!file) return;
            event.preventDefault();
            void chat.attachImage(file).then((problem) => {
              if (problem) toast.error(t(PROBLEM_TEXT[problem]));
            });
          }}
          className="max-h-28 min-h-9 flex-1 resize-none rounded-lg border border-[var(--border)] bg-[var(--surface)] px-2.5 py-1.5 text-sm [field-sizing:content] focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
        />
        <button
          type="button"
          aria-label={t('emojiAria')}
          aria-expanded={emojiOpen}
          onClick={() => chat.setEmojiOpen(!emojiOpen)}
          className={iconButton}
        >
          <Smile aria-hidden size={20} />
        </button>
        <button
          type="button"
          aria-label={t('sendAria')}
          disabled={!canSend}
          onClick={() => chat.submitDraft()}
          className={`${iconButton} text-amber-800 dark:text-amber-400`}
        >
          <SendHorizontal aria-hidden size={20} />
        </button>
      </div>
    </div>
  );
}
