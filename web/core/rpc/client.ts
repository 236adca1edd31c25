import type { RpcLink, RpcOperationType } from './batchingLink';

export interface RpcCallOptions {
  /** Aborting it withdraws the call: it rejects with "Aborted" and leaves its batch. */
  signal?: AbortSignal;
}

export interface RpcClient {
  /** Resolves with the opened result, or rejects with `RpcClientError`. */
  query(path: string, input: unknown, options?: RpcCallOptions): Promise<unknown>;
  mutation(path: string, input: unknown, options?: RpcCallOptions): Promise<unknown>;
}

export interface CreateRpcClientOptions {
  link: RpcLink;
}

/**
 * The page's procedure client. Its only state is the operation counter; batching, the wire format
 * and error mapping live in the link.
 */
export function createRpcClient({ link }: CreateRpcClientOptions): RpcClient {
  let lastId = 0;
  const call =
    (type: RpcOperationType) =>
    (path: string, input: unknown, options: RpcCallOptions = {}): Promise<unknown> => {
      lastId += 1;
      return link({ id: lastId, type, path, input, signal: options.signal });
    };
  return { query: call('query'), mutation: call('mutation') };
}
