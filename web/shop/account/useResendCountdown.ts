import { useCallback, useEffect, useState } from 'react';
import { RESEND_SECONDS } from './signInRules';

/**
 * Seconds left before another code may be asked for; 0 means now. It belongs to the whole form,
 * so switching steps or tabs does not reset it; closing the form does.
 */
export function useResendCountdown(): [seconds: number, restart: () => void] {
  const [seconds, setSeconds] = useState(0);
  const running = seconds > 0;

  useEffect(() => {
    if (!running) return;
    const timer = window.setInterval(() => {
      setSeconds((left) => Math.max(0, left - 1));
    }, 1000);
    return () => window.clearInterval(timer);
  }, [running]);

  const restart = useCallback(() => setSeconds(RESEND_SECONDS), []);
  return [seconds, restart];
}
