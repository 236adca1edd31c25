import type { ChatDeps } from './chatDeps';
import { FRESH_CHECK, type ChatState, type IdentityCheck } from './chatState';

/** The parts of the chat that the identity check works through. */
export interface CheckHost {
  readonly state: ChatState;
  readonly deps: ChatDeps;
  update(patch: Partial<ChatState> | ((state: ChatState) => Partial<ChatState>)): void;
  currentSession(): Promise<string | null>;
  send(content: string): Promise<void>;
}

/**
 * Before the assistant shows order details it may ask the customer to prove the e-mail: by an
 * order number placed with it, or by a code mailed to it.
 */
export class IdentityCheckFlow {
  constructor(private readonly host: CheckHost) {}

  private set(patch: Partial<IdentityCheck>): void {
    this.host.update((state) => (state.verify ? { verify: { ...state.verify, ...patch } } : {}));
  }

  show(): void {
    this.host.update({ verify: { ...FRESH_CHECK } });
  }

  close(): void {
    this.host.update({ verify: null });
  }

  setField(field: string): void {
    this.set({ field });
  }

  switchToOrder(): void {
    this.set({ mode: 'order', field: '', error: null });
  }

  async switchToCode(): Promise<void> {
    const check = this.host.state.verify;
    if (!check || check.busy) return;
    this.set({ busy: true, error: null });
    try {
      const sessionId = await this.host.currentSession();
      if (!sessionId) throw new Error('no conversation');
      const answer = await this.host.deps.requestEmailCode({ sessionId });
      this.set({ mode: 'code', field: '', email: answer?.email || null });
    } catch {
      this.set({ error: 'codeFail' });
    } finally {
      this.set({ busy: false });
    }
  }

  /** Checks the order number or code; once it passes, the assistant is asked again. */
  async submit(autoAsk: string): Promise<void> {
    const check = this.host.state.verify;
    const value = check?.field.trim();
    if (!check || check.busy || !value) return;
    this.set({ busy: true, error: null });
    let sessionId: string | null = null;
    try {
      sessionId = await this.host.currentSession();
      if (!sessionId) throw new Error('no conversation');
      await this.host.deps.verifyEmail(
        check.mode === 'order' ? { sessionId, orderId: value } : { sessionId, code: value },
      );
    } catch {
      this.set({ busy: false, error: 'mismatch' });
      return;
    }
    this.close();
    await this.host.deps.refetchPoll(sessionId);
    await this.host.send(autoAsk);
  }
}
