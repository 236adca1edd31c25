import { ArrowDown, ArrowUp } from 'lucide-react';
import { useTexts } from '../i18n/LocaleProvider';
import { indicatorPlacement, type PullState } from './pullGesture';

/** The pill that tells the user what releasing the pull will do. */
export function PullIndicator({ pull, desktop }: { pull: PullState; desktop: boolean }) {
  const t = useTexts('nav');
  if (pull.offset <= 0) return null;
  const { shift, opacity } = indicatorPlacement(pull.offset);
  return (
    <div
      role="status"
      data-armed={pull.armed ? '' : undefined}
      className={`pointer-events-none fixed left-1/2 z-50 flex items-center gap-1.5 rounded-full border px-3 py-1.5 text-xs font-medium shadow-md ${
        pull.armed
          ? 'border-transparent bg-[var(--accent)] text-white'
          : 'border-[var(--border)] bg-[var(--surface)] text-[var(--muted)]'
      }`}
      style={{
        top: desktop ? 'calc(var(--desktop-titlebar-h) + 8px)' : 'calc(var(--safe-top) + 8px)',
        transform: `translate(-50%, ${shift}px)`,
        opacity,
      }}
    >
      {pull.armed ? <ArrowUp aria-hidden size={14} /> : <ArrowDown aria-hidden size={14} />}
      {pull.armed ? t('releaseToAdmin') : t('pullToAdmin')}
    </div>
  );
}
