import { useEffect, useState, type RefObject } from 'react';
import { REMEASURE_AFTER_MS, pageSizeFor } from './paging';

/**
 * The desktop host's page size for the grid under `gridRef`; 0 (no paging) when `enabled` is off.
 * Measured on the next frame, again as the layout settles, on every window resize and whenever the
 * document changes size; everything is released when the screen goes away.
 */
export function usePageSize(gridRef: RefObject<HTMLElement | null>, enabled: boolean): number {
  const [pageSize, setPageSize] = useState(0);

  useEffect(() => {
    if (!enabled) return;
    const measure = () => {
      const grid = gridRef.current;
      if (!grid) return;
      const top = grid.getBoundingClientRect().top;
      setPageSize(pageSizeFor(window.innerWidth, window.innerHeight, top));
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

  return enabled ? pageSize : 0;
}
