import { ImageOff, LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { chatImageSrc } from './chatText';

type LoadState = 'loading' | 'loaded' | 'error';

export interface ChatImageProps {
  /** The picture's address as the message carries it; vetted here before any request. */
  url: string | null | undefined;
  alt: string;
  /**
   * Makes the picture a button that hands its vetted address to the preview. Left out for a
   * plain picture (the composer's pending thumbnail).
   */
  onPreview?: (src: string) => void;
  /** 'thumbnail': a 64 px square, cropped to fill. */
  variant?: 'message' | 'thumbnail';
}

/** A message picture with its loading and broken states. */
export function ChatImage(props: ChatImageProps) {
  const src = chatImageSrc(props.url);
  // A new address is a new picture: keyed on it, the states start again at loading.
  return <ChatImageFace key={src ?? ''} {...props} src={src} />;
}

function ChatImageFace({
  src,
  alt,
  onPreview,
  variant = 'message',
}: ChatImageProps & { src: string | null }) {
  const [state, setState] = useState<LoadState>(src ? 'loading' : 'error');
  const thumbnail = variant === 'thumbnail';
  const box = thumbnail ? 'h-16 w-16' : state === 'loaded' ? '' : 'h-32 w-44';
  const placeholder = state === 'loaded' ? '' : 'bg-black/5 text-[var(--muted)] dark:bg-white/10';
  const picture =
    state === 'loading'
      ? 'absolute inset-0 h-full w-full opacity-0'
      : thumbnail
        ? 'h-full w-full object-cover'
        : 'block h-auto max-h-60 w-auto max-w-full';

  const face = (
    <span
      data-state={state}
      aria-busy={state === 'loading' || undefined}
      // Without a picture element the broken state still needs a name.
      role={state === 'error' && !onPreview ? 'img' : undefined}
      aria-label={state === 'error' && !onPreview ? alt : undefined}
      className={`relative flex max-w-full items-center justify-center overflow-hidden rounded-xl ${box} ${placeholder}`}
    >
      {state === 'loading' && (
        <LoaderCircle aria-hidden size={20} className="motion-safe:animate-spin" />
      )}
      {state === 'error' && <ImageOff aria-hidden size={22} />}
      {src && state !== 'error' && (
        <img
          src={src}
          alt={alt}
          draggable={false}
          className={picture}
          onLoad={() => setState('loaded')}
          onError={() => setState('error')}
        />
      )}
    </span>
  );

  if (!onPreview) return face;
  return (
    <button
      type="button"
      aria-label={alt}
      disabled={state === 'error'}
      onClick={() => src && onPreview(src)}
      className="block max-w-full cursor-zoom-in rounded-xl focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-[var(--accent)] disabled:cursor-default"
    >
      {face}
    </button>
  );
}
