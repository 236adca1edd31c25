import type {
  SupportLocale,
  SupportSession,
  SupportStatus,
} from '../../rpc/contract/customerService';
import type { ReplyHandlers } from './replyStream';

export interface ChatContext {
  locale: SupportLocale;
  email: string | undefined;
  /** The document's path, for staff to see where the customer was. */
  path: string;
}

/** What the chat needs from the world; the widget binds these to the service. */
export interface ChatDeps {
  ensureSession(input: {
    sessionId?: string;
    email?: string;
    locale: SupportLocale;
    pageContext?: { path: string };
  }): Promise<SupportSession>;
  sendMessage(input: {
    sessionId: string;
    content: string;
    imageUrl?: string;
  }): Promise<{ status: SupportStatus }>;
  handoff(input: { sessionId: string; reason?: string }): Promise<unknown>;
  requestEmailCode(input: { sessionId: string }): Promise<{ email?: string | null }>;
  verifyEmail(
    input: { sessionId: string; orderId: string } | { sessionId: string; code: string },
  ): Promise<unknown>;
  /** Asks for the conversation now; never rejects. */
  refetchPoll(sessionId: string): Promise<void>;
  /** Shows a conversation the service has just handed over, as a poll answer would. */
  showSession(session: SupportSession): void;
  streamReply(
    request: { sessionId: string; locale: SupportLocale; signal: AbortSignal },
    handlers: ReplyHandlers,
  ): Promise<void>;
  upload(sessionId: string, file: File): Promise<string>;
  context(): ChatContext;
}
