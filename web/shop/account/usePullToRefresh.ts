import { useEffect, useRef, useState } from 'react';
import { isAtTop, pullState, type PullLimits } from '../../core/chrome/pullGesture';
import { hapticImpact } from '../../core/chrome/usePullToConsole';

/** A pull of 96 px arms the refresh; the content follows at half speed up to 96 px. */
export const REFRESH_PULL: PullLimits = { armDistance: 96, maxOffset: 96 };
/** Where the content rests while the refresh runs. */
export const REFRESH_REST_OFFSET = 52;
/** The indicator is fully visible from this much movement of the content. */
export const REFRESH_FADE_IN = 40;
// Short enough refreshes would only flash the spinner; "Updated" then stays long enough to read.
export const MIN_REFRESHING_MS = 600;
export const REFRESHED_MS = 900;

export type RefreshPhase = 'idle' | 'pulling' | 'armed' | 'refreshing' | 'done';

export interface PullRefreshView {
  phase: RefreshPhase;
  /** How far the content is moved down, in px. */
  offset: number;
  /** True while the content follows the finger; otherwise it springs to its place. */
  dragging: boolean;
}

const REST: PullRefreshView = { phase: 'idle', offset: 0, dragging: false };

const wait = (ms: number) => new Promise<void>((done) => window.setTimeout(done, ms));

/**
 * Pull-to-refresh by touch, for a whole screen. A pull starts only at the top of the page and
 * while no refresh runs, and scrolling away cancels it. `refresh` must not reject; what it
 * does is not waited for beyond its own promise.
 */
export function usePullToRefresh(
  enabled: boolean,
  refresh: () => Promise<unknown>,
): PullRefreshView {
  const [view, setView] = useState<PullRefreshView>(REST);
  const refreshRef = useRef(refresh);
  useEffect(() => {
    refreshRef.current = refresh;
  }, [refresh]);

  useEffect(() => {
    if (!enabled) return;
    let live = true;
    let tracking = false;
    let refreshing = false;
    let startY = 0;
    let distance = 0;
    let armed = false;

    const springBack = () => {
      tracking = armed = false;
      distance = 0;
      setView(REST);
    };

    const runRefresh = async () => {
      refreshing = true;
      setView({ phase: 'refreshing', offset: REFRESH_REST_OFFSET, dragging: false });
      await Promise.all([refreshRef.current().catch(() => {}), wait(MIN_REFRESHING_MS)]);
      if (!live) return;
      setView({ phase: 'done', offset: REFRESH_REST_OFFSET, dragging: false });
      await wait(REFRESHED_MS);
      if (!live) return;
      refreshing = false;
      setView(REST);
    };

    const onTouchStart = (event: TouchEvent) => {
      const touch = event.touches[0];
      if (!touch || refreshing || !isAtTop(window.scrollY)) return;
      tracking = true;
      armed = false;
      startY = touch.clientY;
      distance = 0;
    };
    const onTouchMove = (event: TouchEvent) => {
      const touch = event.touches[0];
      if (!tracking || !touch) return;
      if (!isAtTop(window.scrollY)) {
        springBack();
        return;
      }
      distance = touch.clientY - startY;
      const pull = pullState(distance, REFRESH_PULL);
      // One tap each time the pull crosses the mark on its way down.
      if (pull.armed && !armed) hapticImpact();
      armed = pull.armed;
      setView({
        phase: pull.offset <= 0 ? 'idle' : pull.armed ? 'armed' : 'pulling',
        offset: pull.offset,
        dragging: true,
      });
    };
    const onTouchEnd = () => {
      if (!tracking) return;
      const go = distance >= REFRESH_PULL.armDistance;
      tracking = armed = false;
      distance = 0;
      if (go) void runRefresh();
      else springBack();
    };

    const listeners: [string, EventListener][] = [
      ['touchstart', onTouchStart as EventListener],
      ['touchmove', onTouchMove as EventListener],
      ['touchend', onTouchEnd],
      // A cancelled touch was taken over by the system: not a release.
      ['touchcancel', () => tracking && springBack()],
    ];
    for (const [type, listener] of listeners) {
      window.addEventListener(type, listener, { passive: true });
    }
    return () => {
      live = false;
      for (const [type, listener] of listeners) window.removeEventListener(type, listener);
      setView(REST);
    };
  }, [enabled]);

  return view;
}
