import { useEffect, useRef, useState } from 'react';
import { prefersReducedMotion, useReducedMotion } from './motion';

/** Fast start, soft landing. */
export function easeOutCubic(t: number): number {
  return 1 - (1 - t) ** 3;
}

/** The value shown `elapsed` ms into a roll from `from` to `to`. */
export function rollingValue(from: number, to: number, elapsed: number, duration: number): number {
  if (duration <= 0 || elapsed >= duration) return to;
  const t = Math.max(0, elapsed) / duration;
  return from + (to - from) * easeOutCubic(t);
}

interface AnimatedNumberProps {
  value: number;
  format: (value: number) => string;
  /** Milliseconds per roll. */
  duration?: number;
  /** Roll up from 0 when first shown instead of starting at the value. */
  animateOnMount?: boolean;
  className?: string;
}

/** A number that rolls to each new value, re-formatted on every frame. */
export function AnimatedNumber({
  value,
  format,
  duration = 600,
  animateOnMount = false,
  className,
}: AnimatedNumberProps) {
  const reduced = useReducedMotion();
  const [shown, setShown] = useState(() => (animateOnMount && !prefersReducedMotion() ? 0 : value));
  // Where the next roll starts: whatever is on screen when the value changes.
  const shownRef = useRef(shown);

  useEffect(() => {
    const from = shownRef.current;
    if (from === value) return;
    // With reduced motion the roll takes no time: the first frame lands on the value.
    const length = reduced ? 0 : duration;
    let frame = 0;
    let start: number | null = null;
    const tick = (now: number) => {
      start ??= now;
      const next = rollingValue(from, value, now - start, length);
      shownRef.current = next;
      setShown(next);
      if (next !== value) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [value, duration, reduced]);

  return <span className={className}>{format(reduced ? value : shown)}</span>;
}
