import { useSyncExternalStore } from 'react';

/**
 * A page-wide value with subscribers that are told synchronously on every write. The shared
 * shape of the small stores (page title, bottom bars, update state, install progress, …).
 */
export interface Store<T> {
  get: () => T;
  set: (next: T) => void;
  subscribe: (listener: () => void) => () => void;
  /** The value before any write: what a render without a window sees. */
  readonly initial: T;
}

export function createStore<T>(initial: T, equal: (a: T, b: T) => boolean = Object.is): Store<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    initial,
    get: () => value,
    set: (next) => {
      if (equal(value, next)) return;
      value = next;
      // Copy first: a listener may unsubscribe itself while being told.
      for (const listener of [...listeners]) listener();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

export function useStore<T>(store: Store<T>): T {
  return useSyncExternalStore(store.subscribe, store.get, () => store.initial);
}
