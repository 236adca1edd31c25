import { useCallback, useEffect, useRef, type PointerEvent, type RefObject } from 'react';
import { hasFinePointer, prefersReducedMotion } from './motion';

const MAX_TILT_DEG = 5;
const PERSPECTIVE_PX = 680;
const LIFT_PX = 4;

/** The transform for a pointer at (`px`, `py`), each 0 to 1 across the card. */
export function tiltTransform(px: number, py: number): string {
  const clamp = (v: number) => Math.min(1, Math.max(0, v));
  const rotateY = (clamp(px) - 0.5) * 2 * MAX_TILT_DEG;
  const rotateX = (0.5 - clamp(py)) * 2 * MAX_TILT_DEG;
  return (
    `perspective(${PERSPECTIVE_PX}px) rotateX(${rotateX.toFixed(2)}deg) ` +
    `rotateY(${rotateY.toFixed(2)}deg) translateY(-${LIFT_PX}px)`
  );
}

/**
 * Tilts a card toward the pointer and moves its highlight along. Only for a precise pointer and
 * without a reduced-motion preference; the pending frame is dropped when the card goes away.
 */
export function useCardTilt<T extends HTMLElement>(ref: RefObject<T | null>, enabled: boolean) {
  const frame = useRef(0);

  useEffect(() => () => cancelAnimationFrame(frame.current), []);

  const onPointerMove = useCallback(
    (event: PointerEvent<T>) => {
      const card = ref.current;
      if (!enabled || !card || event.pointerType === 'touch') return;
      if (!hasFinePointer() || prefersReducedMotion()) return;
      const box = card.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return;
      const px = (event.clientX - box.left) / box.width;
      const py = (event.clientY - box.top) / box.height;
      cancelAnimationFrame(frame.current);
      frame.current = requestAnimationFrame(() => {
        card.style.transform = tiltTransform(px, py);
        card.style.setProperty('--tilt-x', `${(px * 100).toFixed(1)}%`);
        card.style.setProperty('--tilt-y', `${(py * 100).toFixed(1)}%`);
        card.dataset.tilting = '';
      });
    },
    [ref, enabled],
  );

  const onPointerLeave = useCallback(() => {
    cancelAnimationFrame(frame.current);
    const card = ref.current;
    if (!card) return;
    card.style.transform = '';
    delete card.dataset.tilting;
  }, [ref]);

  return { onPointerMove, onPointerLeave };
}
