// Work that can wait: fetching chunks in the background, starting decorative animations. It
// runs when the page's main thread has nothing better to do, or after `timeoutMs` at the latest.

/** Runs `task` at the next idle moment; returns a cancel. */
export function whenIdle(task: () => void, timeoutMs: number): () => void {
  if (typeof window.requestIdleCallback === 'function') {
    const idle = window.requestIdleCallback(task, { timeout: timeoutMs });
    return () => window.cancelIdleCallback(idle);
  }
  const timer = setTimeout(task, Math.min(timeoutMs, 1000));
  return () => clearTimeout(timer);
}

/** Runs `task` once the page has loaded and then the browser is idle; returns a cancel. */
export function whenSettled(task: () => void, timeoutMs = 5000): () => void {
  let cancelIdle: (() => void) | undefined;
  const later = () => {
    cancelIdle = whenIdle(task, timeoutMs);
  };
  if (document.readyState === 'complete') later();
  else window.addEventListener('load', later, { once: true });
  return () => {
    window.removeEventListener('load', later);
    cancelIdle?.();
  };
}
