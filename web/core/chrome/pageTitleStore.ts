import { useEffect } from 'react';
import { createStore, useStore } from '../store';

/** The title of the product on screen, for the mobile header; null when none is open. */
export const pageTitleStore = createStore<string | null>(null);

/** Blank text counts as no title at all. */
export function setPageTitle(title: string | null | undefined): void {
  const trimmed = title?.trim();
  pageTitleStore.set(trimmed ? trimmed : null);
}

export function clearPageTitle(): void {
  pageTitleStore.set(null);
}

export function usePageTitle(): string | null {
  return useStore(pageTitleStore);
}

/** For product screens: publishes `title` while mounted and clears it on leaving. */
export function useProductPageTitle(title: string | null | undefined): void {
  useEffect(() => {
    setPageTitle(title);
    return clearPageTitle;
  }, [title]);
}
