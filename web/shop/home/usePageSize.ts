import { useEffect, useState, type RefObject } from 'react';
import { readStorage, writeStorage } from '../../core/storage';
import { REMEASURE_AFTER_MS, pageSizeFor } from './paging';

const GRID_TOP_KEY = 'lumora:home:grid-top';
const NO_PAGING: PageSize = { size: 0, measured: true };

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
  // Until the grid has been measured, the page size it had last time (where its top edge was
  // then), or as many cards as the whole window could hold: the first render draws about one
  // screen, never the whole catalogue, and the measurement only corrects it.
  const [pageSize, setPageSize] = useState<PageSize>(() => ({
    size:
      typeof window === 'undefined'
        ? 0
        : pageSizeFor(
            window.innerWidth,
            window.innerHeight,
            Number(readStorage(GRID_TOP_KEY)) || 0,
          ),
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
