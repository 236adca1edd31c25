// How many cards fit on one screen of the desktop host, where the catalogue is paged instead of
// scrolled. A card row is 180 px; 64 px below the grid stay free for the pager.

export const ROW_HEIGHT_PX = 180;
export const PAGER_ROOM_PX = 64;

/** Grid columns at a window width, with the grid's own breakpoints. */
export function columnsForWidth(width: number): number {
  if (width >= 1280) return 5;
  if (width >= 1024) return 4;
  if (width >= 640) return 3;
  return 2;
}

/** Card rows between the grid's top edge and the bottom of the window; at least one. */
export function rowsForSpace(windowHeight: number, gridTop: number): number {
  const space = windowHeight - gridTop - PAGER_ROOM_PX;
  return Math.max(1, Math.floor(space / ROW_HEIGHT_PX));
}

export function pageSizeFor(windowWidth: number, windowHeight: number, gridTop: number): number {
  return rowsForSpace(windowHeight, gridTop) * columnsForWidth(windowWidth);
}

/** When the page size is measured after the screen appears, besides the next frame. */
export const REMEASURE_AFTER_MS = [250, 800] as const;
