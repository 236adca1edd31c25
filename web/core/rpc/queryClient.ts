import { QueryClient } from '@tanstack/react-query';

// Storefront cache: results stay fresh for 30 s and are not refetched on window focus; retries
// (3, with the library's exponential back-off) and everything else keep the library defaults.
export function createStorefrontQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 30_000, refetchOnWindowFocus: false },
    },
  });
}
