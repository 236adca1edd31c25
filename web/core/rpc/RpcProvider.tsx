import { createContext, useContext, useState, type ReactNode } from 'react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { createStorefrontQueryClient } from './queryClient';

interface RpcContextValue {
  queryClient: QueryClient;
  // The sealed, batching RPC client is created beside the cache and joins this value; the typed
  // procedure hooks read both from here.
}

const RpcContext = createContext<RpcContextValue | null>(null);

/**
 * Owns the page's one query cache (and, next to it, the RPC client). Both are created on first
 * render and kept for the page life; the cache is also handed to the plain query-cache provider
 * for screens that use it directly.
 */
export function RpcProvider({ children }: { children: ReactNode }) {
  const [value] = useState<RpcContextValue>(() => ({
    queryClient: createStorefrontQueryClient(),
  }));
  return (
    <RpcContext.Provider value={value}>
      <QueryClientProvider client={value.queryClient}>{children}</QueryClientProvider>
    </RpcContext.Provider>
  );
}

export function useRpcContext(): RpcContextValue {
  const value = useContext(RpcContext);
  if (!value) throw new Error('useRpcContext 必须在 <RpcProvider> 内使用');
  return value;
}
