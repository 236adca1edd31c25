import { useEffect, useSyncExternalStore } from 'react';

/**
 * How many fixed bottom action bars are mounted. Readers only care whether any is, so
 * listeners hear about the counter only when it crosses between 0 and non-zero.
 */
function createBottomBarCounter() {
  let count = 0;
  const listeners = new Set<() => void>();
  const notify = () => {
    for (const listener of [...listeners]) listener();
  };
  return {
    get: () => count,
    visible: () => count > 0,
    increment: () => {
      count += 1;
      if (count === 1) notify();
    },
    decrement: () => {
      // An unbalanced decrement must not hide a bar that mounts later.
      if (count === 0) return;
      count -= 1;
      if (count === 0) notify();
    },
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

export const bottomBarCounter = createBottomBarCounter();

export function useBottomBarVisible(): boolean {
  return useSyncExternalStore(bottomBarCounter.subscribe, bottomBarCounter.visible, () => false);
}

/** For a bottom bar: counts itself while `shown`. */
export function useCountBottomBar(shown = true): void {
  useEffect(() => {
    if (!shown) return;
    bottomBarCounter.increment();
    return bottomBarCounter.decrement;
  }, [shown]);
}
