import { useState } from 'react';
import { emojiImageUrl } from './chatText';

// Pictures that failed once are not asked for again while the page lives: when the emoji set is
// unreachable, every later message with the same code shows its characters at once instead of
// a broken picture followed by a second failed request.
const failedPictures = new Set<string>();

export interface EmojiGlyphProps {
  code: string;
  /** Name of the picture in the emoji image set, if the code has one. */
  image?: string;
  /** Emoji characters drawn instead of the picture. */
  fallback?: string;
  /** Base address of the emoji image set; the build's setting when left out. */
  base?: string;
}

/**
 * One emoji code as the chat draws it everywhere (messages and picker alike): the set's picture,
 * else the fallback characters, else the code in brackets as plain text.
 */
export function EmojiGlyph({ code, image, fallback, base }: EmojiGlyphProps) {
  const src = image ? emojiImageUrl(image, base) : '';
  const [failedHere, setFailedHere] = useState('');
  if (src && src !== failedHere && !failedPictures.has(src)) {
    return (
      <img
        src={src}
        alt={fallback ?? code}
        title={code}
        draggable={false}
        loading="lazy"
        decoding="async"
        referrerPolicy="no-referrer"
        className="inline-block h-[1.25em] w-[1.25em] align-[-0.25em]"
        onError={() => {
          failedPictures.add(src);
          setFailedHere(src);
        }}
      />
    );
  }
  if (fallback) return <span title={code}>{fallback}</span>;
  return `[${code}]`;
}
