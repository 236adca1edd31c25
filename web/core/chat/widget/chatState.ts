import type { SupportFaq, SupportMessage, SupportStatus } from '../../rpc/contract/customerService';
import { readStorage } from '../../storage';

export const SESSION_KEY = 'lumora:support:sid';
export const SEEN_KEY = 'lumora:support:seen';

/** How long the panel stays mounted after closing, for its closing animation. */
export const CLOSE_ANIMATION_MS = 240;

/** A message of this customer that the service has not confirmed yet. */
export interface OutboxEntry {
  /** Send time in milliseconds, unique within the widget. */
  key: number;
  content: string;
  imageUrl?: string;
  createdAt: string;
  /** `sent` entries wait for the next poll answer, which carries the stored message. */
  state: 'sending' | 'sent' | 'unsent';
}

export type VerifyMode = 'order' | 'code';

export interface IdentityCheck {
  mode: VerifyMode;
  field: string;
  error: 'mismatch' | 'codeFail' | null;
  /** Where the code was sent, when the service said so. */
  email: string | null;
  busy: boolean;
}

export interface ChatState {
  open: boolean;
  /** Stays true through the closing animation. */
  mounted: boolean;
  sessionId: string | null;
  /** Highest message id the customer has seen. */
  seen: number;
  agentReadUntilId: number | null;
  faqMessages: SupportMessage[];
  usedFaqs: SupportFaq['id'][];
  draft: string;
  pendingImage: string | null;
  uploading: boolean;
  /** sendMessage calls in flight. */
  sending: number;
  typing: boolean;
  streaming: boolean;
  /** The reply as it streams; kept after the stream until the next poll answer. */
  streamText: string;
  outbox: OutboxEntry[];
  verify: IdentityCheck | null;
  preview: string | null;
  emojiOpen: boolean;
  handoffBusy: boolean;
}

function storedSeen(): number {
  const seen = Number(readStorage(SEEN_KEY));
  return Number.isFinite(seen) && seen > 0 ? seen : 0;
}

export function initialChatState(): ChatState {
  return {
    open: false,
    mounted: false,
    sessionId: readStorage(SESSION_KEY) || null,
    seen: storedSeen(),
    agentReadUntilId: null,
    faqMessages: [],
    usedFaqs: [],
    draft: '',
    pendingImage: null,
    uploading: false,
    sending: 0,
    typing: false,
    streaming: false,
    streamText: '',
    outbox: [],
    verify: null,
    preview: null,
    emojiOpen: false,
    handoffBusy: false,
  };
}

export const FRESH_CHECK: IdentityCheck = {
  mode: 'order',
  field: '',
  error: null,
  email: null,
  busy: false,
};

/** How many FAQs are offered at most; used ones leave gaps rather than letting later ones in. */
export const FAQ_OFFER_SIZE = 6;

export function faqOffer(faqs: readonly SupportFaq[], used: readonly SupportFaq['id'][]) {
  return faqs.slice(0, FAQ_OFFER_SIZE).filter((faq) => !used.includes(faq.id));
}

/**
 * A FAQ's question and answer as local messages, numbered downwards from −1 so they can never
 * meet the service's ids.
 */
export function answerFaq(state: ChatState, faq: SupportFaq, createdAt: string) {
  const next = state.faqMessages.length + 1;
  return {
    faqMessages: [
      ...state.faqMessages,
      { id: -next, role: 'user', content: faq.question, createdAt },
      { id: -(next + 1), role: 'assistant', content: faq.answer, createdAt },
    ],
    usedFaqs: [...state.usedFaqs, faq.id],
  };
}

/** Replies above the seen marker: every role but the customer's own. */
export function unreadCount(messages: readonly SupportMessage[], seen: number): number {
  return messages.filter((message) => message.role !== 'user' && message.id > seen).length;
}

export function highestId(messages: readonly SupportMessage[]): number {
  return messages.reduce((max, message) => Math.max(max, message.id), 0);
}

/** While staff handle the conversation, the customer's latest message shows whether it was read. */
export function readReceipt(
  messages: readonly SupportMessage[],
  status: SupportStatus,
  agentReadUntilId: number | null,
): { id: number; state: 'read' | 'delivered' } | null {
  if (status !== 'human' && status !== 'waiting_human') return null;
  const own = messages.filter((message) => message.role === 'user');
  if (own.length === 0) return null;
  const id = highestId(own);
  const read = agentReadUntilId !== null && id <= agentReadUntilId;
  return { id, state: read ? 'read' : 'delivered' };
}
