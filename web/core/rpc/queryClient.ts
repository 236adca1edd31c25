import { QueryClient } from '@tanstack/react-query';

// Failed queries are tried again 3 times, 1 s, 2 s, then 4 s later (capped at 30 s). Written out
// rather than left to the library, whose default drops to no retries where it thinks it runs
// without a window.
export function retryDelay(failures: number): number {
  return Math.min(1000 * 2 ** failures, 30_000);
}

// Storefront cache: results stay fresh for 30 s and are not refetched on window focus; mutations
// are never retried.
export function createStorefrontQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 30_000, refetchOnWindowFocus: false, retry: 3, retryDelay },
      mutations: { retry: false },
    },
  });
}
