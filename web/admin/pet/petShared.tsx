// Pieces every card of the pet panel uses: the card frame, the save-and-toast step and preview.
import type { ReactNode } from 'react';
import type { EffectDefinition, WeatherDefinition } from '../../core/rpc/contract/effects';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';

export const cardClass =
  'space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4';
export const hintClass = 'text-xs text-[var(--muted)]';

/** Plays a definition on the pet's effect player, when the page has one; nothing answers. */
export function previewFx(detail: { def: EffectDefinition } | { weather: WeatherDefinition }) {
  window.dispatchEvent(new CustomEvent('pipo:fx', { detail }));
}

/**
 * Runs a call: its success toast, or the service's message (else `settingsFail`); then the
 * refresh. Answers the reply, or undefined after a failure so drafts stay open.
 */
export function useSaveStep() {
  const t = useAdminTexts();
  return async <T,>(
    call: () => Promise<T>,
    success: (reply: T) => string,
    refresh: () => Promise<void>,
  ): Promise<T | undefined> => {
    try {
      const reply = await call();
      toast.success(success(reply));
      return reply;
    } catch (error) {
      toast.error(error instanceof Error && error.message ? error.message : t('settingsFail'));
      return undefined;
    } finally {
      await refresh();
    }
  };
}

export function Placeholder({ count = 1 }: { count?: number }) {
  return (
    <div aria-busy="true" className="space-y-2">
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className="h-8 animate-pulse rounded bg-black/5 dark:bg-white/10" />
      ))}
    </div>
  );
}

export function CardHead({ title, desc }: { title: string; desc?: string }): ReactNode {
  return (
    <div>
      <h2 className="text-base font-semibold">{title}</h2>
      {desc && <p className={hintClass}>{desc}</p>}
    </div>
  );
}
