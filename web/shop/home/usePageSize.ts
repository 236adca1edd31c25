import { useEffect, useState, type RefObject } from 'react';
import { readStorage, writeStorage } from '../../core/storage';
import { REMEASURE_AFTER_MS, columnsForWidth, pageSizeFor } from './paging';

const GRID_TOP_KEY = 'lumora:home:grid-top';
const NO_PAGING: PageSize = { size: 0, measured: true };

function estimatedPageSize(): number {
  const top = Number(readStorage(GRID_TOP_KEY));
  if (top > 0) return pageSizeFor(window.innerWidth, window.innerHeight, top);
  return columnsForWidth(window.innerWidth);
}

export interface PageSize {
  /** Cards per page; 0 (no paging) when paging is off. */
  size: number;
  /** False while `size` is only the first estimate: what follows the grid waits for the real one. */
  measured: boolean;
}

/**
 * The desktop host's page size for the grid under `gridRef`. Measured on the next frame, again as
 * the layout settles, on every window resize and whenever the document changes size; everything
 * is released when the screen goes away.
 */
export function usePageSize(gridRef: RefObject<HTMLElement | null>, enabled: boolean): PageSize {
  // Until the grid has been measured: the page size it had last time (from where its top edge
  // was then), or one row. The first render draws at most about a screen, never the whole
  // catalogue; a first-time row more arrives on the next frame, while the cards are still
  // fading in one after another.
  const [pageSize, setPageSize] = useState<PageSize>(() => ({
    size: typeof window === 'undefined' ? 0 : estimatedPageSize(),
    measured: false,
  }));

  useEffect(() => {
    if (!enabled) return;
    const measure = () => {
      const grid = gridRef.current;
      if (!grid) return;
      const top = grid.getBoundingClientRect().top;
      writeStorage(GRID_TOP_KEY, String(Math.round(top)));
      const size = pageSizeFor(window.innerWidth, window.innerHeight, top);
      setPageSize((was) => (was.measured && was.size === size ? was : { size, measured: true }));
    };
    const frame = requestAnimationFrame(measure);
    const timers = REMEASURE_AFTER_MS.map((ms) => setTimeout(measure, ms));
    window.addEventListener('resize', measure);
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    observer?.observe(document.documentElement);
    observer?.observe(document.body);
    return () => {
      cancelAnimationFrame(frame);
      for (const timer of timers) clearTimeout(timer);
      window.removeEventListener('resize', measure);
      observer?.disconnect();
    };
  }, [gridRef, enabled]);

  return enabled ? pageSize : NO_PAGING;
}
