import { ArrowDown, ArrowUp, Check, LoaderCircle } from 'lucide-react';
import { useCallback, type ReactNode } from 'react';
import { indicatorPlacement, PULL_SPRING_BACK } from '../../core/chrome/pullGesture';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { useRpcUtils } from '../../core/rpc/hooks';
import { checkForUpdate } from '../../core/update/check';
import { REFRESH_FADE_IN, usePullToRefresh, type RefreshPhase } from './usePullToRefresh';

const phaseText: Record<Exclude<RefreshPhase, 'idle'>, string> = {
  pulling: 'pullToRefresh',
  armed: 'releaseToRefresh',
  refreshing: 'refreshing',
  done: 'refreshed',
};

function PhaseIcon({ phase }: { phase: RefreshPhase }) {
  if (phase === 'refreshing') {
    return <LoaderCircle aria-hidden size={16} className="motion-safe:animate-spin" />;
  }
  if (phase === 'done') return <Check aria-hidden size={16} className="text-emerald-600" />;
  return phase === 'armed' ? (
    <ArrowUp aria-hidden size={16} />
  ) : (
    <ArrowDown aria-hidden size={16} />
  );
}

/**
 * The account screen of the mobile shell, pulled down to read the account, the support chat
 * and the update state again. Failures of those reads are ignored: the screen shows what it has.
 */
export function PullToRefresh({ children }: { children: ReactNode }) {
  const t = useTexts('account');
  const utils = useRpcUtils();
  const refresh = useCallback(
    () =>
      Promise.allSettled([
        utils.account.me.invalidate(),
        utils.customerService.poll.invalidate(),
        checkForUpdate(),
      ]),
    [utils],
  );
  const { phase, offset, dragging } = usePullToRefresh(true, refresh);
  const { opacity } = indicatorPlacement(offset, REFRESH_FADE_IN);
  const transition = dragging ? 'none' : PULL_SPRING_BACK;

  return (
    <div className="relative">
      <div
        role="status"
        aria-live="polite"
        data-pull-phase={phase}
        className="pointer-events-none absolute inset-x-0 top-0 flex h-12 items-center justify-center gap-2 text-sm font-medium text-muted"
        style={{ opacity: phase === 'idle' ? 0 : opacity }}
      >
        {phase !== 'idle' && (
          <>
            <PhaseIcon phase={phase} />
            {t(phaseText[phase])}
          </>
        )}
      </div>
      <div data-pull-content="" style={{ transform: `translateY(${offset}px)`, transition }}>
        {children}
      </div>
    </div>
  );
}
