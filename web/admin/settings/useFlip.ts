import { useCallback, useLayoutEffect, useRef, type RefObject } from 'react';

const EASE = 'transform 200ms cubic-bezier(0.2, 0, 0, 1)';

interface Place {
  top: number;
  left: number;
  /** The card an element sits in, so a row carried along by its card is left alone. */
  card?: string;
}

const reducedMotion = () =>
  typeof window.matchMedia === 'function' &&
  window.matchMedia('(prefers-reduced-motion: reduce)').matches;

/**
 * Slides every `data-flip` element under `root` from where it was to where it now is whenever
 * `arrangement` changes (measure, invert, let go). Rows name their card in `data-flip-card`; a
 * row moving exactly with its card gets no motion of its own. After `hush()` (a pointer drag
 * draws its own motion) the next change, and with a reduced-motion wish every change, only
 * records places.
 */
export function useFlip(
  root: RefObject<HTMLElement | null>,
  arrangement: string,
): { hush: () => void } {
  const places = useRef(new Map<string, Place>());
  const skip = useRef(false);
  useLayoutEffect(() => {
    const node = root.current;
    if (!node) return;
    const elements = [...node.querySelectorAll<HTMLElement>('[data-flip]')];
    const now = new Map<string, Place>();
    for (const element of elements) {
      const rect = element.getBoundingClientRect();
      now.set(element.dataset.flip!, {
        top: rect.top,
        left: rect.left,
        card: element.dataset.flipCard,
      });
    }
    const animate = !skip.current && !reducedMotion();
    skip.current = false;
    const before = places.current;
    places.current = now;
    if (!animate) return;
    const delta = (key: string | undefined) => {
      const was = key ? before.get(key) : undefined;
      const is = key ? now.get(key) : undefined;
      return was && is ? { x: was.left - is.left, y: was.top - is.top } : { x: 0, y: 0 };
    };
    for (const element of elements) {
      const key = element.dataset.flip!;
      const was = before.get(key);
      if (!was) continue;
      let { x, y } = delta(key);
      const card = now.get(key)?.card;
      if (card && card === was.card) {
        // The card's own motion already carries the row this far.
        const carried = delta(card);
        x -= carried.x;
        y -= carried.y;
      }
      if (!x && !y) continue;
      element.style.transition = 'none';
      element.style.transform = `translate(${x}px, ${y}px)`;
      requestAnimationFrame(() => {
        element.style.transition = EASE;
        element.style.transform = '';
      });
      // Left in place, the easing would make a later pointer drag of this element lag behind.
      // Rows' own transitions bubble up through their card; only the element's own counts.
      const settle = (event: Event) => {
        if (event.target !== element) return;
        element.style.removeProperty('transition');
        element.removeEventListener('transitionend', settle);
        element.removeEventListener('transitioncancel', settle);
      };
      element.addEventListener('transitionend', settle);
      element.addEventListener('transitioncancel', settle);
    }
  }, [arrangement, root]);
  return { hush: useCallback(() => (skip.current = true), []) };
}
