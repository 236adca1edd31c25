// The arithmetic of list dragging, kept apart from the DOM so it can be checked on its own.

export interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

/** The slot a dragged row lands in: how many of the other rows have their midpoint above `y`. */
export function targetSlot(otherMidpoints: readonly number[], y: number): number {
  return otherMidpoints.filter((mid) => mid < y).length;
}

/** `ids` with the entry at `from` taken out and put back at `to`. */
export function moveId<T>(ids: readonly T[], from: number, to: number): T[] {
  const next = ids.slice();
  const [moved] = next.splice(from, 1);
  if (moved === undefined) return next;
  next.splice(Math.max(0, Math.min(to, next.length)), 0, moved);
  return next;
}

/**
 * How far the row at `index` moves to open a gap while the row from `from` hovers over slot `to`:
 * rows between the two slide by the dragged row's height plus the gap, towards the old place.
 */
export function shiftFor(index: number, from: number, to: number, step: number): number {
  if (index === from) return 0;
  if (from < to && index > from && index <= to) return -step;
  if (to < from && index >= to && index < from) return step;
  return 0;
}

export interface DropTarget {
  key: string;
  box: Box;
}

/** The first target whose key starts with one of `prefixes` and whose box holds the point. */
export function crossDropHit(
  targets: readonly DropTarget[],
  prefixes: readonly string[],
  x: number,
  y: number,
): string | null {
  for (const { key, box } of targets) {
    if (!prefixes.some((prefix) => key.startsWith(prefix))) continue;
    if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) return key;
  }
  return null;
}

/** Window edge band in pixels within which a drag scrolls the page, and the step per move. */
export const EDGE_BAND = 48;
export const EDGE_STEP = 10;

/** The scroll a pointer at `y` asks for in a viewport `height` tall: up, down or none. */
export function edgeScroll(y: number, height: number): number {
  if (y < EDGE_BAND) return -EDGE_STEP;
  if (y > height - EDGE_BAND) return EDGE_STEP;
  return 0;
}
