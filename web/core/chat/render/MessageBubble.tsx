// One chat message as a bubble.
//
// Props:
//   role               'user' (the customer: right, brand colour), 'system' (a small centred grey
//                      line with the text only), 'agent' (left, the agent's name above) or any
//                      other role (left, neutral: the automatic assistant)
//   content            message text; emoji codes are drawn, mentions dropped
//   imageUrl           the message's picture, absolute or a path on the service
//   agentName          shown above an agent's message; agentFallbackLabel when missing
//   timeText           the formatted time (formatChatTime); nothing shown when empty
//   imageAlt           the picture's accessible name
//   onPreview          makes the picture a button that opens the preview with its address
//   readState/readLabels  the read receipt under the customer's latest message

import { useMemo } from 'react';
import { ChatImage } from './ChatImage';
import { ChatText } from './ChatText';
import { splitChatText } from './chatText';

export interface MessageBubbleProps {
  role: string;
  content: string;
  imageUrl?: string | null;
  agentName?: string | null;
  timeText: string;
  agentFallbackLabel: string;
  imageAlt: string;
  onPreview?: (src: string) => void;
  readState?: 'read' | 'delivered';
  readLabels?: { read: string; delivered: string };
}

const ownBox = 'rounded-br-md bg-[var(--accent)] text-slate-950';
const otherBox = 'rounded-bl-md bg-slate-100 text-slate-900 dark:bg-slate-800 dark:text-slate-100';
const smallMuted = 'px-1 text-[11px] leading-4 text-[var(--muted)]';

export function MessageBubble({
  role,
  content,
  imageUrl,
  agentName,
  timeText,
  agentFallbackLabel,
  imageAlt,
  onPreview,
  readState,
  readLabels,
}: MessageBubbleProps) {
  const parts = useMemo(() => splitChatText(content), [content]);

  if (role === 'system') {
    if (parts.length === 0) return null;
    return (
      <p
        data-chat-role="system"
        className="mx-auto my-1 max-w-[85%] text-center text-xs text-[var(--muted)]"
      >
        <ChatText parts={parts} />
      </p>
    );
  }

  const own = role === 'user';
  return (
    <div data-chat-role={role} className={`flex ${own ? 'justify-end' : 'justify-start'}`}>
      <div
        className={`flex max-w-[85%] min-w-0 flex-col gap-1 ${own ? 'items-end' : 'items-start'}`}
      >
        {role === 'agent' && (
          <span className="px-1 text-xs text-[var(--muted)]">
            {agentName?.trim() || agentFallbackLabel}
          </span>
        )}
        {imageUrl && <ChatImage url={imageUrl} alt={imageAlt} onPreview={onPreview} />}
        {parts.length > 0 && (
          <div
            data-chat-text=""
            className={`max-w-full rounded-2xl px-3 py-2 text-sm leading-relaxed ${own ? ownBox : otherBox}`}
          >
            <ChatText parts={parts} />
          </div>
        )}
        {timeText && (
          <span data-chat-time="" className={smallMuted}>
            {timeText}
          </span>
        )}
        {readState && readLabels && <span className={smallMuted}>{readLabels[readState]}</span>}
      </div>
    </div>
  );
}
