import { Minus } from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import { useTexts } from '../../i18n/LocaleProvider';
import type { SupportFaq, SupportMessage, SupportStatus } from '../../rpc/contract/customerService';
import { ImagePreview } from '../render';
import type { ChatController } from './chatController';
import type { ChatState } from './chatState';
import { Composer } from './Composer';
import { IdentityCheckPanel } from './IdentityCheckPanel';
import { MessageList } from './MessageList';

const STATUS_LINE: Record<SupportStatus, { key: string; dot?: string }> = {
  ai: { key: 'statusAi' },
  waiting_human: { key: 'statusWaiting', dot: 'bg-amber-500' },
  human: { key: 'statusHuman', dot: 'bg-emerald-500' },
  closed: { key: 'statusClosed' },
};

export interface ChatPanelProps {
  chat: ChatController;
  state: ChatState;
  messages: SupportMessage[];
  status: SupportStatus;
  faqs: SupportFaq[] | undefined;
  pageLocale: string;
  /** Whether the panel takes the focus when it opens (not where a keyboard would pop up). */
  focusOnOpen: boolean;
  onMinimise: () => void;
}

/**
 * The open chat: a labelled region beside the page rather than a modal, so the shop stays
 * usable while it is open.
 */
export function ChatPanel(props: ChatPanelProps) {
  const { chat, state, messages, pageLocale, focusOnOpen, onMinimise } = props;
  const status: SupportStatus = props.status in STATUS_LINE ? props.status : 'ai';
  const t = useTexts('support');
  const titleId = useId();
  const fieldRef = useRef<HTMLTextAreaElement>(null);
  const line = STATUS_LINE[status];
  const canAskHuman = status !== 'human' && status !== 'waiting_human';

  useEffect(() => {
    if (state.open && focusOnOpen) fieldRef.current?.focus({ preventScroll: true });
  }, [state.open, focusOnOpen]);

  return (
    <section
      role="dialog"
      aria-modal="false"
      aria-labelledby={titleId}
      data-state={state.open ? 'open' : 'closed'}
      onKeyDown={(event) => {
        if (event.key !== 'Escape') return;
        event.preventDefault();
        onMinimise();
      }}
      style={{
        right: 'calc(var(--safe-right) + 1rem)',
        bottom: 'calc(var(--safe-bottom) + 1rem)',
        width: 'min(360px, calc(100vw - 2rem - var(--safe-left) - var(--safe-right)))',
        height: 'min(520px, calc(100dvh - 2rem - var(--safe-bottom)))',
      }}
      className="fixed z-50 flex flex-col overflow-hidden rounded-2xl border border-[var(--border)] bg-[var(--surface)] text-[var(--foreground)] shadow-2xl transition-[opacity,translate] duration-200 ease-out data-[state=closed]:pointer-events-none data-[state=closed]:translate-y-3 data-[state=closed]:opacity-0 starting:translate-y-3 starting:opacity-0 motion-reduce:transition-none"
    >
      <header className="flex items-center gap-3 border-b border-[var(--border)] px-4 py-3">
        <div className="min-w-0 flex-1">
          <h2 id={titleId} className="truncate text-sm font-semibold">
            {t('title')}
          </h2>
          <p className="flex items-center gap-1.5 text-xs text-[var(--muted)]">
            {line.dot && <span aria-hidden className={`h-2 w-2 rounded-full ${line.dot}`} />}
            {t(line.key)}
          </p>
        </div>
        <button
          type="button"
          aria-label={t('minimizeAria')}
          onClick={onMinimise}
          className="flex h-8 w-8 items-center justify-center rounded-lg text-[var(--muted)] hover:bg-black/5 hover:text-[var(--foreground)] focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10"
        >
          <Minus aria-hidden size={18} />
        </button>
      </header>
      <MessageList
        chat={chat}
        state={state}
        messages={messages}
        status={status}
        faqs={props.faqs}
        pageLocale={pageLocale}
        t={t}
      />
      {state.verify && <IdentityCheckPanel check={state.verify} flow={chat.check} t={t} />}
      {canAskHuman && (
        <button
          type="button"
          disabled={state.handoffBusy}
          onClick={() => void chat.requestHuman()}
          className="mx-3 mb-2 self-start rounded-full border border-[var(--border)] px-3 py-1 text-xs hover:border-[var(--accent)] focus-visible:outline-2 focus-visible:outline-[var(--accent)] disabled:opacity-60"
        >
          {t('toHuman')}
        </button>
      )}
      <Composer chat={chat} state={state} pageLocale={pageLocale} t={t} fieldRef={fieldRef} />
      <ImagePreview src={state.preview} alt={t('imageAlt')} onClose={() => chat.setPreview(null)} />
    </section>
  );
}
