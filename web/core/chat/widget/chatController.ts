import type { SupportFaq, SupportStatus } from '../../rpc/contract/customerService';
import { removeStorage, writeStorage } from '../../storage';
import { createStore } from '../../store';
import type { ChatDeps } from './chatDeps';
import {
  CLOSE_ANIMATION_MS,
  SEEN_KEY,
  SESSION_KEY,
  answerFaq,
  initialChatState,
  type ChatState,
  type OutboxEntry,
} from './chatState';
import { IdentityCheckFlow, type CheckHost } from './identityCheck';
import { isLostSession } from './lostSession';
import { SessionGate } from './sessionGate';
import { checkChatImage, type ImageProblem } from './upload';

/** The reason the service records when the assistant itself asks for a person. */
export const AUTO_HANDOFF_REASON = 'AI 自动转接';

/**
 * The chat's state and everything it does, apart from React: the widget renders the store and
 * forwards the user's actions here. Polling itself stays with the query cache; its answers come
 * back through `pollAnswered`.
 */
export class ChatController implements CheckHost {
  readonly store = createStore<ChatState>(initialChatState());
  readonly check = new IdentityCheckFlow(this);
  private readonly gate = new SessionGate((force) => this.createSession(force));
  private closeTimer: ReturnType<typeof setTimeout> | undefined;
  /** The reply stream being read; only its events may touch the state. */
  private reply: AbortController | null = null;
  private lastKey = 0;

  constructor(public deps: ChatDeps) {}

  get state(): ChatState {
    return this.store.get();
  }

  /** The widget hands in fresh bindings after each render. */
  bind(deps: ChatDeps): void {
    this.deps = deps;
  }

  update(patch: Partial<ChatState> | ((state: ChatState) => Partial<ChatState>)): void {
    const state = this.store.get();
    this.store.set({ ...state, ...(typeof patch === 'function' ? patch(state) : patch) });
  }

  /* ---- Session ---- */

  ensure(options?: { force?: boolean; lost?: string }): Promise<string | null> {
    return this.gate.ensure(options);
  }

  /** The customer's e-mail changed: tell the service, which may name another conversation. */
  async emailChanged(): Promise<void> {
    // Signing out forgets no conversation; only a new address is news to the service.
    if (!this.deps.context().email) return;
    if (this.gate.pending) await this.gate.pending;
    if (this.state.sessionId) await this.gate.refresh();
  }

  private async createSession(force: boolean): Promise<string | null> {
    const { locale, email, path } = this.deps.context();
    const stored = force ? null : this.state.sessionId;
    try {
      const session = await this.deps.ensureSession({
        ...(stored ? { sessionId: stored } : {}),
        ...(email ? { email } : {}),
        locale,
        pageContext: { path },
      });
      writeStorage(SESSION_KEY, session.sessionId);
      this.update({ sessionId: session.sessionId });
      this.deps.showSession(session);
      return session.sessionId;
    } catch (error) {
      if (stored && isLostSession(error)) this.dropSession();
      return null;
    }
  }

  /** The service no longer knows the stored conversation; the next action starts another. */
  dropSession(): void {
    removeStorage(SESSION_KEY);
    this.update({ sessionId: null });
  }

  async currentSession(): Promise<string | null> {
    return this.state.sessionId ?? (await this.ensure());
  }

  /** Runs `call` with the conversation; when the service has lost it, once more with a new one. */
  private async withSession<T>(
    sessionId: string,
    call: (sessionId: string) => Promise<T>,
  ): Promise<{ sessionId: string; value: T }> {
    try {
      return { sessionId, value: await call(sessionId) };
    } catch (error) {
      if (!isLostSession(error)) throw error;
      const fresh = await this.ensure({ force: true, lost: sessionId });
      if (!fresh) throw error;
      return { sessionId: fresh, value: await call(fresh) };
    }
  }

  /* ---- Panel ---- */

  open(): void {
    clearTimeout(this.closeTimer);
    this.update({ open: true, mounted: true });
    void this.ensure();
  }

  close(): void {
    if (!this.state.open) return;
    this.update({ open: false, emojiOpen: false });
    clearTimeout(this.closeTimer);
    this.closeTimer = setTimeout(() => this.update({ mounted: false }), CLOSE_ANIMATION_MS);
  }

  toggle(): void {
    if (this.state.open) this.close();
    else this.open();
  }

  dispose(): void {
    clearTimeout(this.closeTimer);
    this.stopReply();
  }

  /* ---- Polling ---- */

  /** A poll answer (or a conversation from ensureSession) has landed in the cache. */
  pollAnswered(agentReadUntilId: number | null | undefined): void {
    this.update((state) => ({
      ...(typeof agentReadUntilId === 'number' ? { agentReadUntilId } : {}),
      streamText: state.streaming ? state.streamText : '',
      outbox: state.outbox.filter((entry) => entry.state !== 'sent'),
    }));
  }

  markSeen(id: number): void {
    if (id <= this.state.seen) return;
    writeStorage(SEEN_KEY, String(id));
    this.update({ seen: id });
  }

  /* ---- Sending ---- */

  setDraft(draft: string): void {
    this.update({ draft });
  }

  /** The composer's send: the typed text and the pending picture, unless something is busy. */
  submitDraft(): void {
    const { draft, pendingImage, sending, uploading } = this.state;
    const content = draft.trim();
    if ((!content && !pendingImage) || sending > 0 || uploading) return;
    this.update({ draft: '', pendingImage: null, emojiOpen: false });
    void this.send(content, pendingImage ?? undefined);
  }

  /** Sends an unsent message again. */
  retry(key: number): void {
    const entry = this.state.outbox.find((item) => item.key === key && item.state === 'unsent');
    if (!entry) return;
    this.setOutbox(key, null);
    void this.send(entry.content, entry.imageUrl);
  }

  private setOutbox(key: number, state: OutboxEntry['state'] | null): void {
    this.update((current) => ({
      outbox:
        state === null
          ? current.outbox.filter((entry) => entry.key !== key)
          : current.outbox.map((entry) => (entry.key === key ? { ...entry, state } : entry)),
    }));
  }

  /**
   * Sends one message. It shows at once; if it cannot be delivered it stays, marked unsent, for
   * the customer to try again, instead of vanishing with the next poll.
   */
  async send(content: string, imageUrl?: string): Promise<void> {
    if (!content && !imageUrl) return;
    // A new message makes the reply being streamed stale: the next reply answers both.
    this.stopReply();
    const key = Math.max(Date.now(), this.lastKey + 1);
    this.lastKey = key;
    const entry: OutboxEntry = {
      key,
      content,
      ...(imageUrl ? { imageUrl } : {}),
      createdAt: new Date(key).toISOString(),
      state: 'sending',
    };
    this.update((state) => ({ outbox: [...state.outbox, entry], sending: state.sending + 1 }));
    let delivered: { sessionId: string; value: { status: SupportStatus } } | null = null;
    try {
      const sessionId = await this.currentSession();
      if (sessionId) {
        delivered = await this.withSession(sessionId, (id) =>
          this.deps.sendMessage({ sessionId: id, content, ...(imageUrl ? { imageUrl } : {}) }),
        );
      }
    } catch {
      // Kept below as unsent.
    }
    this.update((state) => ({ sending: state.sending - 1 }));
    this.setOutbox(key, delivered ? 'sent' : 'unsent');
    if (!delivered) return;
    await this.deps.refetchPoll(delivered.sessionId);
    if (delivered.value.status === 'ai') await this.readReply(delivered.sessionId);
  }

  /** Ends the reply being read and forgets what it said so far. */
  private stopReply(): void {
    if (!this.reply) return;
    this.reply.abort();
    this.reply = null;
    this.update({ streaming: false, typing: false, streamText: '' });
  }

  private async readReply(sessionId: string): Promise<void> {
    // One reply at a time: sends that overlap must not leave two streams writing.
    this.stopReply();
    const reply = new AbortController();
    this.reply = reply;
    const current = () => this.reply === reply;
    let needVerify = false;
    let handoff = false;
    this.update({ typing: true, streaming: true, streamText: '' });
    try {
      await this.deps.streamReply(
        { sessionId, locale: this.deps.context().locale, signal: reply.signal },
        {
          onDelta: (text) => {
            if (current()) this.update((s) => ({ streamText: s.streamText + text, typing: false }));
          },
          onDone: (flag) => {
            needVerify = flag;
          },
          onHandoff: () => {
            handoff = true;
          },
        },
      );
    } catch {
      // What the service stored arrives with the next poll.
    }
    if (!current()) return;
    this.reply = null;
    this.update({ streaming: false, typing: false });
    if (needVerify) this.check.show();
    if (handoff) {
      await this.deps.handoff({ sessionId, reason: AUTO_HANDOFF_REASON }).catch(() => undefined);
    }
    await this.deps.refetchPoll(sessionId);
  }

  /* ---- Asking for a person ---- */

  async requestHuman(): Promise<void> {
    if (this.state.handoffBusy) return;
    this.update({ handoffBusy: true });
    try {
      const sessionId = await this.currentSession();
      if (!sessionId) return;
      const done = await this.withSession(sessionId, (id) => this.deps.handoff({ sessionId: id }));
      await this.deps.refetchPoll(done.sessionId);
    } catch {
      // The button stays; the customer can press it again.
    } finally {
      this.update({ handoffBusy: false });
    }
  }

  /* ---- FAQ ---- */

  /** Answers a common question on the spot, without asking the service. */
  pickFaq(faq: SupportFaq): void {
    this.update((state) => answerFaq(state, faq, new Date().toISOString()));
  }

  /* ---- Pictures ---- */

  /** Uploads a pasted picture; the answer names a problem for the widget to tell. */
  async attachImage(file: File): Promise<ImageProblem | null> {
    const problem = checkChatImage(file);
    if (problem) return problem;
    const sessionId = await this.currentSession();
    if (!sessionId) return null;
    this.update({ uploading: true });
    try {
      const url = await this.deps.upload(sessionId, file);
      this.update({ pendingImage: url });
      return null;
    } catch {
      return 'failed';
    } finally {
      this.update({ uploading: false });
    }
  }

  removeImage(): void {
    this.update({ pendingImage: null });
  }

  setPreview(preview: string | null): void {
    this.update({ preview });
  }

  setEmojiOpen(emojiOpen: boolean): void {
    this.update({ emojiOpen });
  }
}
