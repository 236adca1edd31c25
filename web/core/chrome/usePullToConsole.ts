import { useEffect, useRef, useState } from 'react';
import {
  MOUSE_PULL_START,
  PULL_ARM_DISTANCE,
  PULL_REST,
  PULL_SPRING_BACK,
  isAtTop,
  pullState,
  type PullState,
} from './pullGesture';

export type PullInput = 'touch' | 'mouse';

const MAIN_SELECTOR = 'main.site-main';
// Long enough for the spring-back to finish before the stylesheet's own transition returns.
const SPRING_BACK_MS = 300;

function mainArea(): HTMLElement | null {
  return document.querySelector<HTMLElement>(MAIN_SELECTOR);
}

/** A short medium tap from the shell's haptics, or a brief vibration where there are none. */
export function hapticImpact(): void {
  try {
    const bridge = (
      window as unknown as {
        mobileBridge?: { Plugins?: { Haptics?: { impact?: (o: { style: string }) => unknown } } };
      }
    ).mobileBridge;
    const impact = bridge?.Plugins?.Haptics?.impact;
    if (typeof impact === 'function') {
      Promise.resolve(impact.call(bridge?.Plugins?.Haptics, { style: 'MEDIUM' })).catch(() => {});
    } else {
      navigator.vibrate?.(28);
    }
  } catch {
    // A phone without haptics just stays still.
  }
}

/** Text selection is switched off for the whole page while the mouse pulls, and restored. */
function suspendSelection(): () => void {
  const style = document.documentElement.style;
  const before = [style.userSelect, style.getPropertyValue('-webkit-user-select')] as const;
  style.userSelect = 'none';
  style.setProperty('-webkit-user-select', 'none');
  window.getSelection()?.removeAllRanges();
  return () => {
    style.userSelect = before[0];
    style.setProperty('-webkit-user-select', before[1]);
  };
}

/**
 * Follows a downward pull on the home screen — touch in the mobile shell, the mouse inside the
 * main area on the desktop — moving the main area with it. Releasing an armed pull calls
 * `onOpen`. Returns the pull's current offset and whether it is armed, for the indicator.
 */
export function usePullToConsole(input: PullInput | null, onOpen: () => void): PullState {
  const [pull, setPull] = useState<PullState>(PULL_REST);
  const openRef = useRef(onOpen);
  useEffect(() => {
    openRef.current = onOpen;
  }, [onOpen]);

  useEffect(() => {
    if (!input) return;
    let tracking = false;
    let started = false;
    let startY = 0;
    let distance = 0;
    let armed = false;
    // Whether the main area has been moved and so has to spring back.
    let shifted = false;
    let restoreSelection: (() => void) | null = null;
    let springTimer: number | undefined;

    const follow = (next: PullState) => {
      const main = mainArea();
      if (main) {
        window.clearTimeout(springTimer);
        main.style.transition = 'none';
        main.style.transform = `translateY(${next.offset}px)`;
        shifted = true;
      }
      if (input === 'touch' && next.armed && !armed) hapticImpact();
      armed = next.armed;
      setPull(next);
    };

    const reset = () => {
      const main = mainArea();
      if (main && shifted) {
        main.style.transition = PULL_SPRING_BACK;
        main.style.transform = 'translateY(0px)';
        window.clearTimeout(springTimer);
        springTimer = window.setTimeout(() => {
          main.style.transition = '';
          main.style.transform = '';
        }, SPRING_BACK_MS);
      }
      restoreSelection?.();
      restoreSelection = null;
      tracking = started = armed = shifted = false;
      distance = 0;
      setPull(PULL_REST);
    };

    const release = () => {
      const open = tracking && started && distance >= PULL_ARM_DISTANCE;
      reset();
      if (open) openRef.current();
    };

    const onTouchStart = (event: TouchEvent) => {
      const touch = event.touches[0];
      if (tracking) reset();
      if (!touch || !isAtTop(window.scrollY)) return;
      tracking = started = true;
      startY = touch.clientY;
      distance = 0;
    };
    const onTouchMove = (event: TouchEvent) => {
      const touch = event.touches[0];
      if (!tracking || !touch) return;
      if (!isAtTop(window.scrollY)) {
        reset();
        return;
      }
      distance = touch.clientY - startY;
      follow(pullState(distance));
    };

    const onMouseDown = (event: MouseEvent) => {
      // A release outside the window never reached us; finish that pull before a new one.
      if (tracking) reset();
      const main = mainArea();
      if (event.button !== 0 || !main || !main.contains(event.target as Node)) return;
      if (!isAtTop(main.scrollTop)) return;
      tracking = true;
      started = false;
      startY = event.clientY;
      distance = 0;
    };
    const onMouseMove = (event: MouseEvent) => {
      if (!tracking) return;
      const moved = event.clientY - startY;
      if (!started) {
        if (moved < MOUSE_PULL_START) return;
        started = true;
        restoreSelection = suspendSelection();
      }
      event.preventDefault();
      distance = moved;
      follow(pullState(distance));
    };
    const onMouseUp = () => {
      if (tracking) release();
    };

    const listeners: [EventTarget, string, EventListener][] =
      input === 'touch'
        ? [
            [window, 'touchstart', onTouchStart as EventListener],
            [window, 'touchmove', onTouchMove as EventListener],
            [window, 'touchend', release],
            [window, 'touchcancel', release],
          ]
        : [
            [document, 'mousedown', onMouseDown as EventListener],
            [window, 'mousemove', onMouseMove as EventListener],
            [window, 'mouseup', onMouseUp],
          ];
    for (const [target, type, listener] of listeners) target.addEventListener(type, listener);
    return () => {
      for (const [target, type, listener] of listeners) target.removeEventListener(type, listener);
      window.clearTimeout(springTimer);
      restoreSelection?.();
      const main = mainArea();
      if (main) {
        main.style.transition = '';
        main.style.transform = '';
      }
      setPull(PULL_REST);
    };
  }, [input]);

  return pull;
}
