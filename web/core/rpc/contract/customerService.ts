import type { TimeValue } from './common';
import { mutation, query } from './define';

export type SupportStatus = 'ai' | 'waiting_human' | 'human' | 'closed';

/** Chat texts follow the page: Chinese pages get Chinese, every other page English. */
export type SupportLocale = 'zh' | 'en';

export interface SupportMessage {
  id: number;
  /** "user", "agent", "system"; anything else is the automatic assistant. */
  role: string;
  content: string;
  /** Absolute, or relative to the plain-HTTP base. */
  imageUrl?: string | null;
  agentName?: string | null;
  createdAt: string;
}

export interface SupportSession {
  sessionId: string;
  messages: SupportMessage[];
  status: SupportStatus;
}

export interface SupportFaq {
  id: number | string;
  question: string;
  answer: string;
}

export interface SupportSessionSummary {
  session_id: string;
  email: string | null;
  email_verified: boolean;
  status: SupportStatus;
  last_active_at: TimeValue;
  locale: string;
  page_context: { path?: string; [member: string]: unknown } | null;
}

export interface AdminFaq {
  id: number;
  category: string | null;
  question_zh: string;
  answer_zh: string;
  question_en: string | null;
  answer_en: string | null;
  sort_order: number;
  enabled: boolean;
}

export interface UpsertFaqInput {
  /** Absent for a new entry. */
  id?: number;
  category: string | null;
  questionZh: string;
  answerZh: string;
  questionEn: string | null;
  answerEn: string | null;
  sortOrder: number;
  enabled: boolean;
}

type SessionRef = { sessionId: string };

export const customerService = {
  ensureSession: mutation<
    {
      /** Left out to force a new session. */
      sessionId?: string;
      email?: string;
      locale: SupportLocale;
      pageContext?: { path: string };
      /** A signed-in customer's token: the conversation counts as verified for its own e-mail. */
      sessionToken?: string;
    },
    SupportSession
  >(),
  /** `sinceId` is always 0: every poll brings the whole conversation. */
  poll: query<
    SessionRef & { sinceId: number },
    { messages: SupportMessage[]; status: SupportStatus; agentReadUntilId?: number | null }
  >(),
  sendMessage: mutation<
    SessionRef & { content: string; imageUrl?: string },
    { status: SupportStatus }
  >(),
  handoff: mutation<SessionRef & { reason?: string }, unknown>(),
  listFaqs: query<{ locale: SupportLocale }, SupportFaq[]>(),
  requestEmailCode: mutation<SessionRef, { email?: string | null }>(),
  verifyEmail: mutation<
    (SessionRef & { orderId: string }) | (SessionRef & { code: string }),
    unknown
  >(),
  adminListSessions: query<
    { status?: SupportStatus; limit: number },
    { items: SupportSessionSummary[] }
  >(),
  adminGetSession: query<
    SessionRef,
    { session: SupportSessionSummary; messages: SupportMessage[] }
  >(),
  adminReply: mutation<SessionRef & { content: string; imageUrl?: string }, unknown>(),
  adminCloseSession: mutation<SessionRef, unknown>(),
  getAgentName: query<void, { name: string }>(),
  setAgentName: mutation<{ name: string }, unknown>(),
  listFaqsAdmin: query<void, AdminFaq[]>(),
  upsertFaq: mutation<UpsertFaqInput, unknown>(),
  /** Input: the entry id. */
  removeFaq: mutation<number, unknown>(),
  importRecommendedFaqs: mutation<void, { created: number; updated: number; removed: number }>(),
};
