import { useSyncExternalStore } from 'react';

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';
const FINE_POINTER = '(pointer: fine)';

function mediaList(query: string): MediaQueryList | null {
  try {
    return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
      ? window.matchMedia(query)
      : null;
  } catch {
    return null;
  }
}

function matches(query: string): boolean {
  return mediaList(query)?.matches === true;
}

/** Whether the user asked the system for less motion; read at the moment of asking. */
export function prefersReducedMotion(): boolean {
  return matches(REDUCED_MOTION);
}

export function hasFinePointer(): boolean {
  return matches(FINE_POINTER);
}

function subscribeTo(query: string) {
  return (listener: () => void) => {
    const list = mediaList(query);
    if (!list || typeof list.addEventListener !== 'function') return () => {};
    list.addEventListener('change', listener);
    return () => list.removeEventListener('change', listener);
  };
}

const subscribeReducedMotion = subscribeTo(REDUCED_MOTION);

/** The reduced-motion preference, following changes made while the page is open. */
export function useReducedMotion(): boolean {
  return useSyncExternalStore(subscribeReducedMotion, prefersReducedMotion, () => false);
}

/**
 * Fades an element in after `delayMs`. It stays hidden until its turn, so a grid appears card by
 * card; with reduced motion it is simply there.
 */
export function fadeIn(element: HTMLElement | null, delayMs: number): (() => void) | undefined {
  if (!element || typeof element.animate !== 'function' || prefersReducedMotion()) return;
  const animation = element.animate(
    [
      { opacity: 0, transform: 'translateY(6px)' },
      { opacity: 1, transform: 'none' },
    ],
    { duration: 320, delay: Math.max(0, delayMs), easing: 'ease-out', fill: 'backwards' },
  );
  return () => stopAnimation(animation);
}

/**
 * Stops an animation. Cancelling rejects its `finished` promise, which nobody here waits on, so
 * the rejection is absorbed instead of surfacing as an unhandled error.
 */
export function stopAnimation(animation: Animation): void {
  animation.finished?.catch(() => {});
  animation.cancel();
}
