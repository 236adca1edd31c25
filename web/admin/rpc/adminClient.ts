import { QueryClient } from '@tanstack/react-query';
import { batchingLink, type PayloadTransformer, type RpcLink } from '../../core/rpc/batchingLink';
import { createRpcClient, type RpcClient } from '../../core/rpc/client';
import { config } from '../../core/config';
import { rpcErrorCode } from '../../core/rpc/errors';
import { sealedTransformerFor } from '../../core/rpc/RpcProvider';
import { adminAuthHeader } from '../session/tokenStore';
import { reportUnauthorized } from '../session/unauthorized';

export interface AdminRpcClientOptions {
  /** The RPC endpoint; the page's own by default. */
  url?: string;
  transformer?: PayloadTransformer;
  fetch?: typeof fetch;
}

/** Any call the service refuses for want of a valid token ends the console session. */
function signingOutOnRefusal(link: RpcLink): RpcLink {
  return (operation) =>
    link(operation).catch((error: unknown) => {
      if (rpcErrorCode(error) === 'UNAUTHORIZED') reportUnauthorized();
      throw error;
    });
}

/**
 * The console's own client: the storefront's endpoint, sealing and batching, plus the admin
 * token, read from storage as each request is built.
 */
export function createAdminRpcClient({
  url = config.rpcUrl,
  transformer = sealedTransformerFor(config.sealKey),
  fetch,
}: AdminRpcClientOptions = {}): RpcClient {
  const link = batchingLink({
    url,
    transformer,
    fetch,
    headers: () => adminAuthHeader(),
  });
  return createRpcClient({ link: signingOutOnRefusal(link) });
}

// Console screens show working data: nothing is asked again behind the user's back, and a
// failure is shown at once rather than retried.
export function createAdminQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 15_000, refetchOnWindowFocus: false, retry: false },
      mutations: { retry: false },
    },
  });
}
