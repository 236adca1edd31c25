import { useMemo, useState, type ReactNode } from 'react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { config } from '../config';
import { batchingLink, type PayloadTransformer } from './batchingLink';
import { createRpcClient, type RpcClient } from './client';
import { RpcContext, type RpcContextValue } from './hooks';
import { createStorefrontQueryClient } from './queryClient';
import { SealedTransformer } from './transformer';

interface RpcClientProviderProps {
  client: RpcClient;
  queryClient: QueryClient;
  children: ReactNode;
}

/**
 * Hands one client and one cache to the typed procedure hooks, and the same cache to the plain
 * query-cache provider for screens that use it directly. The console mounts its own pair here.
 */
export function RpcClientProvider({ client, queryClient, children }: RpcClientProviderProps) {
  const value = useMemo(() => ({ client, queryClient }), [client, queryClient]);
  return (
    <RpcContext.Provider value={value}>
      <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
    </RpcContext.Provider>
  );
}

/**
 * The sealing transformer for a key, made on first use. A build without a valid key then fails
 * each call with the key's error instead of failing the whole page at start-up.
 */
export function sealedTransformerFor(key: string): PayloadTransformer {
  let sealed: SealedTransformer | undefined;
  const transformer = () => (sealed ??= new SealedTransformer(key));
  return {
    serialize: (value) => transformer().serialize(value),
    deserialize: (payload) => transformer().deserialize(payload),
  };
}

/** The storefront's client: sealed payloads over one batching link, without extra headers. */
export function createStorefrontRpcClient(
  transformer: PayloadTransformer = sealedTransformerFor(config.sealKey),
): RpcClient {
  return createRpcClient({ link: batchingLink({ url: config.rpcUrl, transformer }) });
}

/** The storefront's cache and client, made once for the page's life. */
export function createStorefrontRpc(): RpcContextValue {
  return { queryClient: createStorefrontQueryClient(), client: createStorefrontRpcClient() };
}

/**
 * Owns the page's one query cache and RPC client: made on first render, or handed in by the
 * page's entry, which may have started calls on them before anything renders.
 */
export function RpcProvider({
  children,
  parts: given,
}: {
  children: ReactNode;
  parts?: RpcContextValue;
}) {
  const [parts] = useState(() => given ?? createStorefrontRpc());
  return (
    <RpcClientProvider client={parts.client} queryClient={parts.queryClient}>
      {children}
    </RpcClientProvider>
  );
}
