import type { ReactNode } from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { focusManager, onlineManager } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { batchingLink } from '../../core/rpc/batchingLink';
import { createRpcClient } from '../../core/rpc/client';
import { RpcClientError } from '../../core/rpc/errors';
import { contract, type Procedure, type ProcedureKind } from '../../core/rpc/contract';
import { createRpcUtils, rpc, rpcMatchKey, rpcQueryKey, useRpcUtils } from '../../core/rpc/hooks';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import {
  echo,
  ENDPOINT,
  fail,
  fakeTransformer,
  ok,
  scriptedFetch,
  type SeenRequest,
} from './rpcFakes';

function setup(answer: (request: SeenRequest) => unknown = echo) {
  const { fetch, requests } = scriptedFetch(answer);
  const client = createRpcClient({
    link: batchingLink({ url: ENDPOINT, transformer: fakeTransformer, fetch }),
  });
  const queryClient = createStorefrontQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <RpcClientProvider client={client} queryClient={queryClient}>
      {children}
    </RpcClientProvider>
  );
  /** Inputs sent for one path, in order. */
  const sent = (path: string) =>
    requests.flatMap((request) =>
      request.paths.flatMap((p, index) => (p === path ? [request.inputs[String(index)]] : [])),
    );
  return { fetch, requests, queryClient, wrapper, sent };
}

afterEach(() => {
  vi.useRealTimers();
  focusManager.setFocused(undefined);
  onlineManager.setOnline(true);
});

describe('generated hooks', () => {
  it('gives every procedure exactly the hooks and cache utilities of its kind', () => {
    const hooksOfKind: Record<ProcedureKind, string[]> = {
      query: ['useQuery'],
      infinite: ['useInfiniteQuery', 'useQuery'],
      mutation: ['useMutation'],
    };
    const client = createRpcClient({ link: () => Promise.resolve(null) });
    const utils = createRpcUtils(contract, { client, queryClient: createStorefrontQueryClient() });
    const hooks = rpc as unknown as Record<string, Record<string, object>>;
    const cached = utils as unknown as Record<string, Record<string, object>>;

    for (const [namespace, procedures] of Object.entries(contract)) {
      for (const [name, { kind }] of Object.entries<Procedure>(procedures)) {
        expect(Object.keys(hooks[namespace][name]).sort(), `${namespace}.${name}`).toEqual(
          hooksOfKind[kind],
        );
        expect(name in cached[namespace], `${namespace}.${name}`).toBe(kind !== 'mutation');
      }
    }
  });
});

describe('useQuery', () => {
  it.each([
    [
      'a procedure with input',
      'account.me',
      () => rpc.account.me.useQuery({ sessionToken: 'tok' }),
      { sessionToken: 'tok' },
    ],
    [
      'a procedure without input',
      'nowpayments.payOptions',
      () => rpc.nowpayments.payOptions.useQuery(),
      undefined,
    ],
  ])(
    'calls %s by its path and caches the answer under path and input',
    async (_, path, hook, input) => {
      const { wrapper, queryClient, requests, sent } = setup();
      const { result } = renderHook(() => hook(), { wrapper });
      await waitFor(() => expect(result.current.isSuccess).toBe(true));

      expect(requests).toHaveLength(1);
      expect(sent(path)).toEqual([input]);
      const expected = input === undefined ? { path } : { path, input };
      expect(result.current.data).toEqual(expected);
      const key = [...path.split('.'), { input, type: 'query' }];
      expect(queryClient.getQueryData(key)).toEqual(expected);
    },
  );

  it('hands service errors to the screen as RpcClientError', async () => {
    const { wrapper } = setup(() => [
      fail({ code: -32001, message: '请先登录', data: { code: 'UNAUTHORIZED' } }),
    ]);
    const { result } = renderHook(
      () => rpc.account.me.useQuery({ sessionToken: 'x' }, { retry: false }),
      { wrapper },
    );
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current.error).toBeInstanceOf(RpcClientError);
    expect(result.current.error?.data?.code).toBe('UNAUTHORIZED');
  });

  it('lets a call finish and fill the cache after its screen unmounts', async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const { wrapper, queryClient } = setup(async (request) => {
      await held;
      return echo(request);
    });
    const { unmount } = renderHook(() => rpc.account.me.useQuery({ sessionToken: 'tok' }), {
      wrapper,
    });
    await waitFor(() => expect(queryClient.isFetching()).toBe(1));
    unmount();
    release();
    const key = rpcQueryKey('account.me', { sessionToken: 'tok' }, 'query');
    await waitFor(() => expect(queryClient.getQueryData(key)).toBeDefined());
  });
});

describe('utilities', () => {
  async function twoCachedInputs() {
    const harness = setup();
    const { result } = renderHook(
      () => ({
        a: rpc.account.me.useQuery({ sessionToken: 'a' }),
        b: rpc.account.me.useQuery({ sessionToken: 'b' }),
        utils: useRpcUtils(),
      }),
      { wrapper: harness.wrapper },
    );
    await waitFor(() =>
      expect(result.current.a.isSuccess && result.current.b.isSuccess).toBe(true),
    );
    return { ...harness, result };
  }

  it.each([
    ['without an input refreshes every cached input', undefined, ['a', 'b']],
    ['with an input refreshes only that input', { sessionToken: 'a' }, ['a']],
  ])('invalidate %s', async (_, input, refetched) => {
    const { result, sent } = await twoCachedInputs();
    const before = sent('account.me').length;
    await act(() => result.current.utils.account.me.invalidate(input));

    const again = sent('account.me').slice(before) as Array<{ sessionToken: string }>;
    expect(again.map((one) => one.sessionToken).sort()).toEqual(refetched);
  });

  it('refreshes both the plain pages and the lists of a paginated procedure', async () => {
    const { wrapper, sent } = setup();
    const { result } = renderHook(
      () => ({
        page: rpc.account.myOrders.useQuery({ sessionToken: 't', limit: 5 }),
        list: rpc.account.myOrders.useInfiniteQuery({ sessionToken: 't', limit: 8 }),
        utils: useRpcUtils(),
      }),
      { wrapper },
    );
    await waitFor(() =>
      expect(result.current.page.isSuccess && result.current.list.isSuccess).toBe(true),
    );
    const before = sent('account.myOrders').length;
    await act(() => result.current.utils.account.myOrders.invalidate());

    const again = sent('account.myOrders').slice(before) as Array<{ limit: number }>;
    expect(again.map((one) => one.limit).sort()).toEqual([5, 8]);
  });

  it('matches every input of a path when the key leaves the input out', async () => {
    const { queryClient } = setup();
    for (const token of ['a', 'b']) {
      queryClient.setQueryData(rpcQueryKey('account.me', { sessionToken: token }, 'query'), {});
    }
    queryClient.setQueryData(rpcQueryKey('account.ledger', { sessionToken: 'a' }, 'infinite'), {});

    await queryClient.invalidateQueries({
      queryKey: rpcMatchKey('account.me', undefined, 'query'),
    });
    const invalidated = queryClient
      .getQueryCache()
      .findAll({ predicate: (query) => query.state.isInvalidated })
      .map((query) => query.queryKey);
    expect(invalidated).toHaveLength(2);
    expect(invalidated.every((key) => key[1] === 'me')).toBe(true);
  });

  it('fetches through the cache: a fresh answer is not asked for twice', async () => {
    const { wrapper, requests } = setup();
    const { result } = renderHook(() => useRpcUtils(), { wrapper });
    const first = await result.current.orders.recent.fetch(20);
    const second = await result.current.orders.recent.fetch(20);
    expect(first).toEqual({ path: 'orders.recent', input: 20 });
    expect(second).toEqual(first);
    expect(requests).toHaveLength(1);
  });
});

describe('useInfiniteQuery', () => {
  const page = (items: string[], nextCursor?: string | null) =>
    nextCursor === undefined ? { items } : { items, nextCursor };

  it.each([
    ['a null next cursor', null],
    ['a missing next cursor', undefined],
  ])('sends the cursor of each next page and stops at %s', async (_, last) => {
    const pages = [page(['o1', 'o2'], 'c2'), page(['o3'], last)];
    const { wrapper, sent } = setup((request) => {
      const input = request.inputs['0'] as { cursor?: string };
      return [ok(input.cursor === 'c2' ? pages[1] : pages[0])];
    });
    const { result } = renderHook(
      () => rpc.account.myOrders.useInfiniteQuery({ sessionToken: 't', limit: 8 }),
      { wrapper },
    );
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.hasNextPage).toBe(true);

    await act(() => result.current.fetchNextPage());
    await waitFor(() => expect(result.current.data?.pages).toHaveLength(2));
    expect(result.current.hasNextPage).toBe(false);

    const inputs = sent('account.myOrders');
    expect(inputs).toEqual([
      { sessionToken: 't', limit: 8 },
      { sessionToken: 't', limit: 8, cursor: 'c2' },
    ]);
    expect(Object.hasOwn(inputs[0] as object, 'cursor')).toBe(false);
    expect(result.current.data?.pages.flatMap((one) => one.items)).toEqual(['o1', 'o2', 'o3']);
  });

  it('starts from the cursor the screen gives and caches the list by its input', async () => {
    const { wrapper, sent, queryClient } = setup(() => [ok(page(['x'], null))]);
    const input = { sessionToken: 't', limit: 20 };
    const { result } = renderHook(
      () => rpc.account.ledger.useInfiniteQuery(input, { initialCursor: 'from-here' }),
      { wrapper },
    );
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(sent('account.ledger')).toEqual([{ ...input, cursor: 'from-here' }]);
    expect(
      queryClient.getQueryData(rpcQueryKey('account.ledger', input, 'infinite')),
    ).toBeDefined();
  });
});

describe('retry policy', () => {
  const failing = () => [fail({ code: -32603, message: '服务繁忙' })];
  const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

  it('retries a failed query three times, after 1 s, 2 s and 4 s', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const sentAt: number[] = [];
    const { wrapper } = setup(() => {
      sentAt.push(Date.now());
      return failing();
    });
    const { result } = renderHook(() => rpc.orders.recent.useQuery(20), { wrapper });
    await advance(120_000);

    expect(sentAt).toHaveLength(4);
    const gaps = sentAt.slice(1).map((at, index) => at - sentAt[index]);
    // Each retry also waits for the batching tick, which fake timers count as a millisecond.
    gaps.forEach((gap, n) => {
      expect(gap).toBeGreaterThanOrEqual(1000 * 2 ** n);
      expect(gap).toBeLessThan(1000 * 2 ** n + 50);
    });
    expect(result.current.isError).toBe(true);
    expect(result.current.error?.message).toBe('服务繁忙');
  });

  it.each([
    ['hidden', () => focusManager.setFocused(false), () => focusManager.setFocused(true)],
    ['offline', () => onlineManager.setOnline(false), () => onlineManager.setOnline(true)],
  ])('holds retries while the window is %s', async (_, pause, resume) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const { wrapper, fetch } = setup(failing);
    renderHook(() => rpc.orders.recent.useQuery(20), { wrapper });
    await advance(0);
    expect(fetch).toHaveBeenCalledTimes(1);

    act(pause);
    await advance(10_000);
    expect(fetch).toHaveBeenCalledTimes(1);

    act(resume);
    await advance(10);
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it.each<[string, number]>([
    ['BAD_REQUEST', -32600],
    ['NOT_FOUND', -32004],
    ['UNAUTHORIZED', -32001],
    ['FORBIDDEN', -32003],
    ['PARSE_ERROR', -32700],
  ])('gives up at once on %s, which asking again cannot change', async (name, code) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const { wrapper, fetch } = setup(() => [
      fail({ code, message: '商品不存在', data: { code: name } }),
    ]);
    const { result } = renderHook(() => rpc.products.byId.useQuery(0), { wrapper });
    // The batching tick only: far short of the first retry's second.
    await advance(50);
    expect(result.current.isError).toBe(true);
    expect(result.current.error?.message).toBe('商品不存在');
    await advance(60_000);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it.each<[string, unknown]>([
    ['TOO_MANY_REQUESTS', { code: -32029, data: { code: 'TOO_MANY_REQUESTS' } }],
    ['TIMEOUT', { code: -32008, data: { code: 'TIMEOUT' } }],
    ['an error without a code name', { code: -32004 }],
    ['an answer that cannot be opened', 'not sealed'],
  ])('still retries %s', async (_name, answer) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const { wrapper, fetch } = setup(() =>
      typeof answer === 'string' ? [{ error: answer }] : [fail(answer)],
    );
    const { result } = renderHook(() => rpc.orders.recent.useQuery(20), { wrapper });
    await advance(120_000);
    expect(fetch).toHaveBeenCalledTimes(4);
    expect(result.current.isError).toBe(true);
  });

  it('never retries a mutation', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const { wrapper, fetch } = setup(failing);
    const { result } = renderHook(() => rpc.account.logout.useMutation(), { wrapper });
    act(() => result.current.mutate({ sessionToken: 't' }));
    await advance(60_000);

    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch.mock.calls[0][1]?.method).toBe('POST');
    expect(result.current.isError).toBe(true);
    expect(result.current.error).toBeInstanceOf(RpcClientError);
  });
});
