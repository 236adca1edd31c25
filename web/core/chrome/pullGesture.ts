/**
 * The hidden ways into the console: the keyboard shortcut, and the maths of the pull-down into the console: how far the main area follows the finger
 * or the mouse, when the pull is armed, and how the indicator pill appears.
 */

/** The page counts as "at the top" up to this many pixels of scroll. */
export const PULL_TOP_TOLERANCE = 4;
/** A mouse must travel this far down before a press becomes a pull (and not a text selection). */
export const MOUSE_PULL_START = 10;
/** Distance at which releasing opens the console. */
export const PULL_ARM_DISTANCE = 190;
export const PULL_MAX_OFFSET = 140;
const PULL_RESISTANCE = 0.5;

export const PULL_SPRING_BACK = 'transform 0.28s cubic-bezier(0.22, 1, 0.36, 1)';

export interface PullState {
  offset: number;
  armed: boolean;
}

export const PULL_REST: PullState = { offset: 0, armed: false };

/** How far a pull must go to arm, and how far the content may follow it. */
export interface PullLimits {
  armDistance: number;
  maxOffset: number;
}

const CONSOLE_PULL: PullLimits = { armDistance: PULL_ARM_DISTANCE, maxOffset: PULL_MAX_OFFSET };

/** Where a pull of `distance` pixels (current y − start y) leaves the main area. */
export function pullState(distance: number, limits: PullLimits = CONSOLE_PULL): PullState {
  if (distance <= 0) return PULL_REST;
  return {
    offset: Math.min(distance * PULL_RESISTANCE, limits.maxOffset),
    armed: distance >= limits.armDistance,
  };
}

export function isAtTop(scrollTop: number): boolean {
  return scrollTop <= PULL_TOP_TOLERANCE;
}

/** The pill slides in a little behind the content and fades in over the first `fadeIn` px. */
export function indicatorPlacement(
  offset: number,
  fadeIn = 44,
): { shift: number; opacity: number } {
  return { shift: Math.max(0, offset - 8), opacity: Math.min(offset / fadeIn, 1) };
}

/** Ctrl+Shift+Alt+A; the code covers keyboards where Alt turns the letter into another one. */
export function isConsoleShortcut(event: KeyboardEvent): boolean {
  if (!event.ctrlKey || !event.shiftKey || !event.altKey) return false;
  return event.key.toLowerCase() === 'a' || event.code === 'KeyA';
}
