import { useEffect, useRef, useState, type ButtonHTMLAttributes, type PointerEvent } from 'react';

// How far the button follows the pointer, as a share of the pointer's offset from its centre.
const DRIFT_X = 0.28;
const DRIFT_Y = 0.42;
const RIPPLE_MS = 600;

function prefers(query: string): boolean {
  try {
    return window.matchMedia?.(query).matches === true;
  } catch {
    return false;
  }
}

/** Motion is a pointer nicety: not for reduced-motion users and meaningless under a finger. */
function motionAllowed(): boolean {
  return !prefers('(prefers-reduced-motion: reduce)') && !prefers('(pointer: coarse)');
}

interface Ripple {
  id: number;
  x: number;
  y: number;
}

/** The order forms' submit button: drifts toward the pointer and ripples where it is pressed. */
export function DriftButton({
  className = '',
  children,
  onPointerMove,
  onPointerLeave,
  onPointerDown,
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement>) {
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const [ripples, setRipples] = useState<Ripple[]>([]);
  const nextRipple = useRef(0);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);

  const follow = (event: PointerEvent<HTMLButtonElement>) => {
    onPointerMove?.(event);
    if (event.pointerType === 'touch' || !motionAllowed()) return;
    const box = event.currentTarget.getBoundingClientRect();
    setOffset({
      x: (event.clientX - (box.left + box.width / 2)) * DRIFT_X,
      y: (event.clientY - (box.top + box.height / 2)) * DRIFT_Y,
    });
  };

  const settle = (event: PointerEvent<HTMLButtonElement>) => {
    onPointerLeave?.(event);
    setOffset({ x: 0, y: 0 });
  };

  const press = (event: PointerEvent<HTMLButtonElement>) => {
    onPointerDown?.(event);
    if (event.pointerType === 'touch' || !motionAllowed()) return;
    const box = event.currentTarget.getBoundingClientRect();
    const ripple = {
      id: nextRipple.current++,
      x: event.clientX - box.left,
      y: event.clientY - box.top,
    };
    setRipples((all) => [...all, ripple]);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setRipples((all) => all.filter((r) => r.id !== ripple.id));
    }, RIPPLE_MS);
    timers.current.add(timer);
  };

  return (
    <button
      {...rest}
      onPointerMove={follow}
      onPointerLeave={settle}
      onPointerDown={press}
      style={{ transform: `translate(${offset.x}px, ${offset.y}px)` }}
      className={`relative overflow-hidden transition-transform duration-150 ease-out ${className}`}
    >
      {ripples.map((ripple) => (
        <span
          key={ripple.id}
          aria-hidden="true"
          className="pointer-events-none absolute size-24 -translate-x-1/2 -translate-y-1/2 animate-ping rounded-full bg-white/40 [animation-duration:600ms] [animation-iteration-count:1]"
          style={{ left: ripple.x, top: ripple.y }}
        />
      ))}
      {children}
    </button>
  );
}
