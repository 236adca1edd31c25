/**
 * Opening the panel, sending, pasting and a newly known e-mail may all need the conversation at
 * the same moment. They share one creation in flight: two parallel creations would leave two
 * sessions behind, and messages sent into the one that loses would never be seen again.
 */
export class SessionGate {
  private running: Promise<string | null> | null = null;

  constructor(private readonly create: (force: boolean) => Promise<string | null>) {}

  /** The creation in flight, if any. */
  get pending(): Promise<string | null> | null {
    return this.running;
  }

  /**
   * The conversation's id, or null when it could not be had. A forced call first waits for any
   * creation in flight and takes its result, unless that one failed too or gave back `lost`, the
   * id the caller has just been told is gone; only then does it start afresh.
   */
  async ensure(options: { force?: boolean; lost?: string } = {}): Promise<string | null> {
    const { force = false, lost } = options;
    if (this.running) {
      const id = await this.running;
      if (!force || (id !== null && id !== lost)) return id;
    }
    return this.share(force);
  }

  /** Waits for any creation in flight, then runs one more (shared with whoever else asks). */
  async refresh(): Promise<string | null> {
    if (this.running) await this.running;
    return this.share(false);
  }

  private share(force: boolean): Promise<string | null> {
    this.running ??= this.create(force).finally(() => {
      this.running = null;
    });
    return this.running;
  }
}
