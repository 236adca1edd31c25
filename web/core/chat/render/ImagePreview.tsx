import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { useTexts } from '../../i18n/LocaleProvider';
import { chatImageSrc } from './chatText';

export interface ImagePreviewProps {
  /** The picture to show; nothing is drawn while it is empty. */
  src: string | null | undefined;
  alt?: string;
  onClose: () => void;
}

/**
 * A message picture over the whole window. The overlay is one button, so a click anywhere (or
 * Escape) closes it; focus moves into it on opening and back to whatever had it on closing.
 */
export function ImagePreview({ src, alt = '', onClose }: ImagePreviewProps) {
  const safe = chatImageSrc(src);
  if (!safe) return null;
  return <PreviewOverlay src={safe} alt={alt} onClose={onClose} />;
}

function PreviewOverlay({ src, alt, onClose }: { src: string; alt: string; onClose: () => void }) {
  const t = useTexts('support');
  const closeRef = useRef<HTMLButtonElement>(null);
  const onCloseRef = useRef(onClose);
  useEffect(() => {
    onCloseRef.current = onClose;
  });

  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    closeRef.current?.focus();
    // Escape belongs to the preview while it is open, not to the chat underneath it.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      onCloseRef.current();
    };
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      if (opener?.isConnected) opener.focus();
    };
  }, []);

  return createPortal(
    <div
      role="dialog"
      aria-modal="true"
      aria-label={t('imagePreviewAria')}
      className="fixed inset-0 z-[90] bg-black/90"
    >
      <button
        ref={closeRef}
        type="button"
        aria-label={t('imageClose')}
        onClick={onClose}
        // The button is the only thing in the dialog: Tab stays on it rather than reaching
        // the page hidden behind the overlay.
        onKeyDown={(event) => {
          if (event.key === 'Tab') event.preventDefault();
        }}
        className="flex h-full w-full cursor-zoom-out items-center justify-center p-4 focus-visible:outline-none"
      >
        <img src={src} alt={alt} className="max-h-full max-w-full object-contain" />
      </button>
    </div>,
    document.body,
  );
}
