import { useMemo } from 'react';
import { splitChatText, type ChatTextPart } from './chatText';
import { EmojiGlyph } from './EmojiGlyph';

export type ChatTextProps = { className?: string } & (
  | { text: string; parts?: never }
  /** Parts already split (the bubble splits once to know whether there is text at all). */
  | { parts: readonly ChatTextPart[]; text?: never }
);

/**
 * Message text with its emoji drawn. Everything outside emoji is a React text node: whatever
 * markup a message contains is shown as the characters it is made of.
 */
export function ChatText(props: ChatTextProps) {
  const { text, parts: given, className = '' } = props;
  const parts = useMemo(() => given ?? splitChatText(text ?? ''), [given, text]);
  return (
    <span className={`whitespace-pre-wrap wrap-anywhere ${className}`}>
      {parts.map((part, i) =>
        part.kind === 'text' ? (
          part.text
        ) : (
          <EmojiGlyph key={i} code={part.code} image={part.image} fallback={part.fallback} />
        ),
      )}
    </span>
  );
}
