import { useEffect, useState } from 'react';

/**
 * Seconds left on a payment, ticking down once a second to 0 and resting there. `source` is the
 * payment it counts for: a new one starts over from its own seconds, and none (a closed dialog)
 * clears the count.
 */
export function useCountdown(source: { remainingSeconds: number } | null): number | null {
  const start = source ? Math.max(0, Math.floor(source.remainingSeconds) || 0) : 0;
  const [counting, setCounting] = useState(source);
  const [left, setLeft] = useState(start);
  if (counting !== source) {
    setCounting(source);
    setLeft(start);
  }

  useEffect(() => {
    if (!source) return;
    const timer = setInterval(() => setLeft((seconds) => Math.max(0, seconds - 1)), 1000);
    return () => clearInterval(timer);
  }, [source]);

  return source ? left : null;
}

/** mm:ss, minutes not capped at an hour. */
export function formatCountdown(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  return `${String(minutes).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;
}

// The last five minutes are shown in red.
export const COUNTDOWN_URGENT_SECONDS = 300;
