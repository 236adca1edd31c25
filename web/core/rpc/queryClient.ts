import { QueryClient } from '@tanstack/react-query';
import { rpcErrorCode, type RpcErrorCodeName } from './errors';

const MAX_RETRIES = 3;

// Failed queries are tried again 3 times, 1 s, 2 s, then 4 s later (capped at 30 s). Written out
// rather than left to the library, whose default drops to no retries where it thinks it runs
// without a window.
export function retryDelay(failures: number): number {
  return Math.min(1000 * 2 ** failures, 30_000);
}

// Answers that asking again with the same input cannot change: the service has judged the
// request itself (malformed, unknown, not allowed). Waiting through retries for them only keeps
// a screen on its skeleton for seconds before it can say so. Overload, time-outs, conflicts and
// failures of the transport may pass, and are retried.
const FINAL_ANSWERS: ReadonlySet<string> = new Set<RpcErrorCodeName>([
  'PARSE_ERROR',
  'BAD_REQUEST',
  'UNAUTHORIZED',
  'FORBIDDEN',
  'NOT_FOUND',
  'METHOD_NOT_SUPPORTED',
  'NOT_IMPLEMENTED',
  'PAYLOAD_TOO_LARGE',
  'UNPROCESSABLE_CONTENT',
]);

/** Whether a query that has failed `failures` times with `error` is worth another try. */
export function shouldRetry(failures: number, error: unknown): boolean {
  const code = rpcErrorCode(error);
  if (code !== undefined && FINAL_ANSWERS.has(code)) return false;
  return failures < MAX_RETRIES;
}

// Storefront cache: results stay fresh for 30 s and are not refetched on window focus; mutations
// are never retried.
export function createStorefrontQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: 30_000,
        refetchOnWindowFocus: false,
        retry: shouldRetry,
        retryDelay,
      },
      mutations: { retry: false },
    },
  });
}
