import { createContext, useContext, useMemo } from 'react';
import {
  useInfiniteQuery,
  useMutation,
  useQuery,
  type FetchQueryOptions,
  type InfiniteData,
  type InvalidateQueryFilters,
  type QueryClient,
  type QueryKey,
  type UseInfiniteQueryOptions,
  type UseInfiniteQueryResult,
  type UseMutationOptions,
  type UseMutationResult,
  type UseQueryOptions,
  type UseQueryResult,
} from '@tanstack/react-query';
import type { RpcClient } from './client';
import {
  contract,
  type Contract,
  type ContractShape,
  type Procedure,
  type ProcedureKind,
} from './contract';
import type { RpcClientError } from './errors';

/* ---- Context ---- */

/** The client and the cache that the typed hooks bind together. */
export interface RpcContextValue {
  client: RpcClient;
  queryClient: QueryClient;
}

// The storefront and the console each provide their own pair; the hooks use the nearest one.
export const RpcContext = createContext<RpcContextValue | null>(null);

export function useRpcContext(): RpcContextValue {
  const value = useContext(RpcContext);
  if (!value) throw new Error('useRpcContext 必须在 <RpcProvider> 内使用');
  return value;
}

/* ---- Cache keys ---- */

export type RpcQueryType = 'query' | 'infinite';

interface KeyMatch {
  input?: unknown;
  type?: RpcQueryType;
}

/** The cache key of one call: the path split at dots, then the input and the kind. */
export function rpcQueryKey(path: string, input: unknown, type: RpcQueryType): QueryKey {
  return [...path.split('.'), { input, type }];
}

/**
 * A key for matching cached calls. Members left out match anything, which is why an absent input
 * must be absent from the object rather than present as `undefined`.
 */
export function rpcMatchKey(path: string, input?: unknown, type?: RpcQueryType): QueryKey {
  const match: KeyMatch = {};
  if (input !== undefined) match.input = input;
  if (type !== undefined) match.type = type;
  return [...path.split('.'), match];
}

/* ---- Types derived from the contract ---- */

/** A procedure without input may be called without one. */
type CallArgs<I, Options> = undefined extends I
  ? [input?: I, options?: Options]
  : [input: I, options?: Options];

type CursorOf<I> = I extends { cursor?: infer C } ? Exclude<C, undefined> : never;
type PageParam<I> = CursorOf<I> | undefined;
type ListInput<I> = Omit<I, 'cursor'>;

export type RpcQueryOptions<O, TData = O> = Omit<
  UseQueryOptions<O, RpcClientError, TData, QueryKey>,
  'queryKey' | 'queryFn'
>;

export type RpcInfiniteQueryOptions<I, O> = Omit<
  UseInfiniteQueryOptions<O, RpcClientError, InfiniteData<O, PageParam<I>>, QueryKey, PageParam<I>>,
  'queryKey' | 'queryFn' | 'initialPageParam' | 'getNextPageParam' | 'select'
> & {
  /** Cursor of the first page; absent by default. */
  initialCursor?: CursorOf<I>;
  /** Defaults to the last page's `nextCursor`; null or undefined ends the list. */
  getNextPageParam?: (lastPage: O, allPages: O[]) => CursorOf<I> | null | undefined;
};

export type RpcMutationOptions<I, O, TContext = unknown> = Omit<
  UseMutationOptions<O, RpcClientError, I, TContext>,
  'mutationFn'
>;

export type RpcFetchOptions<O> = Omit<
  FetchQueryOptions<O, RpcClientError, O, QueryKey>,
  'queryKey' | 'queryFn'
>;

export interface RpcInvalidateOptions extends Omit<InvalidateQueryFilters, 'queryKey'> {
  /** Which cached kind to refresh; by default plain reads, and both kinds for paginated lists. */
  kind?: RpcQueryType;
}

export interface QueryProcedureHooks<I, O> {
  useQuery<TData = O>(
    ...args: CallArgs<I, RpcQueryOptions<O, TData>>
  ): UseQueryResult<TData, RpcClientError>;
}

export interface InfiniteProcedureHooks<I, O> extends QueryProcedureHooks<I, O> {
  useInfiniteQuery(
    input: ListInput<I>,
    options?: RpcInfiniteQueryOptions<I, O>,
  ): UseInfiniteQueryResult<InfiniteData<O, PageParam<I>>, RpcClientError>;
}

export interface MutationProcedureHooks<I, O> {
  useMutation<TContext = unknown>(
    options?: RpcMutationOptions<I, O, TContext>,
  ): UseMutationResult<O, RpcClientError, I, TContext>;
}

export interface QueryProcedureUtils<I, O> {
  /** Without an input every cached input of the procedure is refreshed. */
  invalidate(input?: I, options?: RpcInvalidateOptions): Promise<void>;
  /** Reads through the cache: a fresh cached answer is returned without a call. */
  fetch(...args: CallArgs<I, RpcFetchOptions<O>>): Promise<O>;
}

type ProcedureHooks<P> =
  P extends Procedure<'query', infer I, infer O>
    ? QueryProcedureHooks<I, O>
    : P extends Procedure<'infinite', infer I, infer O>
      ? InfiniteProcedureHooks<I, O>
      : P extends Procedure<'mutation', infer I, infer O>
        ? MutationProcedureHooks<I, O>
        : never;

type ProcedureUtils<P> =
  P extends Procedure<'query', infer I, infer O>
    ? QueryProcedureUtils<I, O>
    : P extends Procedure<'infinite', infer I, infer O>
      ? QueryProcedureUtils<ListInput<I>, O>
      : never;

export type RpcHooks<C extends ContractShape> = {
  [N in keyof C]: { [K in keyof C[N]]: ProcedureHooks<C[N][K]> };
};

export type RpcUtils<C extends ContractShape> = {
  [N in keyof C]: {
    [
      K in keyof C[N] as C[N][K] extends Procedure<'mutation', unknown, unknown> ? never : K
    ]: ProcedureUtils<C[N][K]>;
  };
};

/* ---- Run-time hooks ---- */

type AnyQueryOptions = Omit<UseQueryOptions, 'queryKey' | 'queryFn'>;
type AnyInfiniteOptions = Omit<
  UseInfiniteQueryOptions,
  'queryKey' | 'queryFn' | 'initialPageParam' | 'getNextPageParam'
> & {
  initialCursor?: unknown;
  getNextPageParam?: (lastPage: unknown, allPages: unknown[]) => unknown;
};
type AnyMutationOptions = Omit<UseMutationOptions<unknown, Error, unknown>, 'mutationFn'>;

function nextCursorOf(page: unknown): unknown {
  return typeof page === 'object' && page !== null && 'nextCursor' in page
    ? page.nextCursor
    : undefined;
}

function useProcedureQuery(path: string, input: unknown, options?: AnyQueryOptions) {
  const { client, queryClient } = useRpcContext();
  return useQuery(
    {
      ...options,
      queryKey: rpcQueryKey(path, input, 'query'),
      // The query function leaves its abort signal alone: a screen that goes away lets its calls
      // finish, and their answers still fill the cache.
      queryFn: () => client.query(path, input),
    },
    queryClient,
  );
}

function useProcedureInfiniteQuery(path: string, input: object, options: AnyInfiniteOptions = {}) {
  const { client, queryClient } = useRpcContext();
  const { initialCursor, getNextPageParam, ...rest } = options;
  return useInfiniteQuery(
    {
      ...rest,
      queryKey: rpcQueryKey(path, input, 'infinite'),
      initialPageParam: initialCursor,
      // The first page goes out without a `cursor` member at all, not with an empty one.
      queryFn: ({ pageParam }) =>
        client.query(
          path,
          pageParam === undefined ? { ...input } : { ...input, cursor: pageParam },
        ),
      getNextPageParam: (lastPage, allPages) =>
        (getNextPageParam ? getNextPageParam(lastPage, allPages) : nextCursorOf(lastPage)) ??
        undefined,
    },
    queryClient,
  );
}

function useProcedureMutation(path: string, options?: AnyMutationOptions) {
  const { client, queryClient } = useRpcContext();
  return useMutation(
    {
      ...options,
      mutationKey: path.split('.'),
      mutationFn: (input: unknown) => client.mutation(path, input),
    },
    queryClient,
  );
}

function hooksFor(path: string, kind: ProcedureKind): object {
  if (kind === 'mutation') {
    return {
      useMutation: (options?: AnyMutationOptions) => useProcedureMutation(path, options),
    };
  }
  const reads = {
    useQuery: (input?: unknown, options?: AnyQueryOptions) =>
      useProcedureQuery(path, input, options),
  };
  if (kind === 'query') return reads;
  return {
    ...reads,
    useInfiniteQuery: (input: object, options?: AnyInfiniteOptions) =>
      useProcedureInfiniteQuery(path, input, options),
  };
}

function mapContract(
  shape: ContractShape,
  build: (path: string, kind: ProcedureKind) => object | undefined,
): Record<string, Record<string, object>> {
  const out: Record<string, Record<string, object>> = {};
  for (const [namespace, procedures] of Object.entries(shape)) {
    const entries: Record<string, object> = {};
    for (const [name, procedure] of Object.entries(procedures)) {
      const built = build(`${namespace}.${name}`, procedure.kind);
      if (built) entries[name] = built;
    }
    out[namespace] = entries;
  }
  return out;
}

/** `hooks.<namespace>.<procedure>.useQuery` and its siblings, one set per procedure. */
export function createRpcHooks<C extends ContractShape>(shape: C): RpcHooks<C> {
  return mapContract(shape, hooksFor) as RpcHooks<C>;
}

/** `invalidate` and `fetch` per readable procedure, bound to one client and cache. */
export function createRpcUtils<C extends ContractShape>(
  shape: C,
  { client, queryClient }: RpcContextValue,
): RpcUtils<C> {
  const utils = mapContract(shape, (path, kind) => {
    if (kind === 'mutation') return undefined;
    // A paginated procedure may sit in the cache as plain pages and as lists; refresh both.
    const defaultKind: RpcQueryType | undefined = kind === 'query' ? 'query' : undefined;
    return {
      invalidate: (input?: unknown, options: RpcInvalidateOptions = {}) => {
        const { kind = defaultKind, ...filters } = options;
        return queryClient.invalidateQueries({
          ...filters,
          queryKey: rpcMatchKey(path, input, kind),
        });
      },
      fetch: (input?: unknown, options?: RpcFetchOptions<unknown>) =>
        queryClient.fetchQuery({
          ...options,
          queryKey: rpcQueryKey(path, input, 'query'),
          queryFn: () => client.query(path, input),
        }),
    };
  });
  return utils as RpcUtils<C>;
}

/** The typed procedure hooks of every screen. */
export const rpc = createRpcHooks(contract);

/** `invalidate` and `fetch` per procedure, for the nearest client and cache. */
export function useRpcUtils(): RpcUtils<Contract> {
  const context = useRpcContext();
  return useMemo(() => createRpcUtils(contract, context), [context]);
}
