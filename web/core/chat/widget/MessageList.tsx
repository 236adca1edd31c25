import { useEffect, useRef } from 'react';
import type { Texts } from '../../i18n/LocaleProvider';
import type { SupportFaq, SupportMessage, SupportStatus } from '../../rpc/contract/customerService';
import { formatChatTime, MessageBubble } from '../render';
import type { ChatController } from './chatController';
import { faqOffer, readReceipt, type ChatState } from './chatState';

export interface MessageListProps {
  chat: ChatController;
  state: ChatState;
  messages: SupportMessage[];
  status: SupportStatus;
  faqs: SupportFaq[] | undefined;
  pageLocale: string;
  t: Texts;
}

const pill =
  'rounded-full border border-[var(--border)] px-3 py-1.5 text-left text-xs transition-colors ' +
  'hover:border-[var(--accent)] focus-visible:outline-2 focus-visible:outline-offset-1 ' +
  'focus-visible:outline-[var(--accent)]';

/** The conversation: FAQ answers, the service's messages, unconfirmed ones, the live reply. */
export function MessageList({
  chat,
  state,
  messages,
  status,
  faqs,
  pageLocale,
  t,
}: MessageListProps) {
  const { faqMessages, outbox, streamText, streaming, typing, usedFaqs } = state;
  const listRef = useRef<HTMLDivElement>(null);
  const bubble = {
    agentFallbackLabel: t('statusHuman'),
    imageAlt: t('imageAlt'),
    onPreview: (src: string) => chat.setPreview(src),
  };
  const receipt = readReceipt(messages, status, state.agentReadUntilId);
  const readLabels = { read: t('read'), delivered: t('delivered') };
  const offer = status === 'ai' && messages.length === 0 ? faqOffer(faqs ?? [], usedFaqs) : [];
  const empty =
    faqMessages.length + messages.length + outbox.length === 0 && !streamText && !typing;

  // Follow the conversation to its end; a streaming reply jumps rather than glides, or every
  // piece of it would start a new animation.
  useEffect(() => {
    const list = listRef.current;
    list?.scrollTo?.({ top: list.scrollHeight, behavior: streaming ? 'auto' : 'smooth' });
  }, [messages, faqMessages, outbox, streamText, streaming]);

  return (
    <div
      ref={listRef}
      role="log"
      aria-label={t('title')}
      aria-busy={streaming || undefined}
      className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto overscroll-contain px-3 py-3"
    >
      {empty && <p className="px-1 text-sm text-[var(--muted)]">{t('empty')}</p>}
      {[...faqMessages, ...messages].map((message) => (
        <MessageBubble
          key={message.id}
          {...bubble}
          role={message.role}
          content={message.content}
          imageUrl={message.imageUrl}
          agentName={message.agentName}
          timeText={formatChatTime(message.createdAt, pageLocale)}
          {...(receipt?.id === message.id ? { readState: receipt.state, readLabels } : {})}
        />
      ))}
      {outbox.map((entry) => (
        <div key={`out-${entry.key}`} className="flex flex-col gap-1">
          <MessageBubble
            {...bubble}
            role="user"
            content={entry.content}
            imageUrl={entry.imageUrl}
            timeText={formatChatTime(entry.createdAt, pageLocale)}
          />
          {entry.state === 'unsent' && (
            <button
              type="button"
              onClick={() => chat.retry(entry.key)}
              className="self-end rounded px-1 text-[11px] font-medium text-red-600 underline-offset-2 hover:underline focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:text-red-400"
            >
              {t('unsent')}
            </button>
          )}
        </div>
      ))}
      {streamText && (
        <MessageBubble {...bubble} role="assistant" content={streamText} timeText="" />
      )}
      {typing && (
        <div role="status" className="flex items-center gap-1 self-start px-1 py-2">
          <span className="sr-only">{t('typing')}</span>
          {[0, 150, 300].map((delay) => (
            <span
              key={delay}
              aria-hidden
              style={{ animationDelay: `${delay}ms` }}
              className="h-1.5 w-1.5 rounded-full bg-[var(--muted)] motion-safe:animate-bounce"
            />
          ))}
        </div>
      )}
      {offer.length > 0 && (
        <div>
          <h3 className="mb-2 px-1 text-xs font-medium text-[var(--muted)]">
            {t(usedFaqs.length > 0 ? 'faqMore' : 'faqHeading')}
          </h3>
          <ul className="flex flex-wrap gap-2">
            {offer.map((faq) => (
              <li key={faq.id}>
                <button type="button" className={pill} onClick={() => chat.pickFaq(faq)}>
                  {faq.question}
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
