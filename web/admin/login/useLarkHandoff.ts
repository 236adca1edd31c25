import { useCallback, useEffect, useRef, useState } from 'react';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { postJson } from '../session/signIn';

export const LARK_POLL_MS = 2000;
export const LARK_TIMEOUT_MS = 120_000;
export const LARK_TIMED_OUT = '飞书登录超时,请重试';

/** Where the service starts a Lark sign-in that parks its token under `state`. */
export function larkSignInUrl(state: string): string {
  const callback = `/api/admin/lark-handoff?state=${state}`;
  return serviceUrl(`/api/auth/lark/login?callbackUrl=${encodeURIComponent(callback)}`);
}

function openSignInPage(url: string): void {
  // The mobile shell offers no in-app browser to the page, so it opens like anywhere else:
  // a separate window that cannot reach back into this one.
  window.open(url, '_blank', 'noopener');
}

interface LarkHandoff {
  waiting: boolean;
  start: () => void;
  cancel: () => void;
}

/**
 * The Lark hand-off: opens the sign-in page under a fresh random state and asks the service every
 * two seconds whether a token has been parked under it. Stops on success, on cancel, after two
 * minutes, and when the screen goes away.
 */
export function useLarkHandoff({
  onToken,
  onTimeout,
}: {
  onToken: (token: string, email: string) => void;
  onTimeout: () => void;
}): LarkHandoff {
  const [waiting, setWaiting] = useState(false);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);
  // Each hand-off gets a number; an answer that arrives for an older one is dropped.
  const round = useRef(0);
  const callbacks = useRef({ onToken, onTimeout });
  useEffect(() => {
    callbacks.current = { onToken, onTimeout };
  });

  const stop = useCallback(() => {
    round.current += 1;
    if (timer.current !== null) clearInterval(timer.current);
    timer.current = null;
    setWaiting(false);
  }, []);

  useEffect(() => stop, [stop]);

  const start = useCallback(() => {
    if (timer.current !== null) return;
    const state = crypto.randomUUID();
    const mine = ++round.current;
    const startedAt = Date.now();
    openSignInPage(larkSignInUrl(state));
    setWaiting(true);

    timer.current = setInterval(() => {
      if (Date.now() - startedAt > LARK_TIMEOUT_MS) {
        stop();
        callbacks.current.onTimeout();
        return;
      }
      postJson('/api/admin/lark-token', { state }).then(
        ({ reply }) => {
          if (round.current !== mine) return;
          if (typeof reply.token === 'string' && reply.token) {
            stop();
            callbacks.current.onToken(
              reply.token,
              typeof reply.email === 'string' ? reply.email : '',
            );
          }
        },
        // A failed poll says nothing; the next one asks again.
        () => {},
      );
    }, LARK_POLL_MS);
  }, [stop]);

  return { waiting, start, cancel: stop };
}
