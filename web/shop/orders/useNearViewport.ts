import { useEffect, useRef, type RefObject } from 'react';

/** How far below (and above) the visible area the history starts fetching its next page. */
export const NEAR_VIEWPORT_PX = 200;

/**
 * Calls `onNear` whenever the element comes within 200 px of the visible area while `active`.
 * The observer is made afresh each time `active` turns on, and a fresh observer reports the
 * element's current position at once: a page too short to fill the screen keeps loading.
 */
export function useNearViewport(
  target: RefObject<Element | null>,
  active: boolean,
  onNear: () => void,
): void {
  const latest = useRef(onNear);
  useEffect(() => {
    latest.current = onNear;
  });

  useEffect(() => {
    const element = target.current;
    if (!active || !element || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) latest.current();
      },
      { rootMargin: `${NEAR_VIEWPORT_PX}px 0px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [target, active]);
}
