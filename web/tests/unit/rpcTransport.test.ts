import { describe, expect, it, vi } from 'vitest';
import {
  batchingLink,
  type BatchingLinkOptions,
  type RpcOperation,
} from '../../core/rpc/batchingLink';
import { createRpcClient } from '../../core/rpc/client';
import { RpcClientError, rpcErrorCode } from '../../core/rpc/errors';
import { flushPromises } from './helpers';
import {
  deferred,
  ENDPOINT,
  fail,
  fakeTransformer,
  json,
  ok,
  scriptedFetch,
  seal,
} from './rpcFakes';

type Scripted = ReturnType<typeof scriptedFetch>;

function clientWith(
  scripted: Scripted = scriptedFetch(),
  options: Partial<BatchingLinkOptions> = {},
) {
  const link = batchingLink({
    url: ENDPOINT,
    transformer: fakeTransformer,
    fetch: scripted.fetch,
    ...options,
  });
  return { ...scripted, client: createRpcClient({ link }) };
}

/** Settles a call into a comparable record instead of letting it throw. */
async function outcome(call: Promise<unknown>) {
  try {
    return { value: await call };
  } catch (error) {
    return { error };
  }
}

async function rejection(call: Promise<unknown>): Promise<RpcClientError> {
  const { error } = await outcome(call);
  expect(error).toBeInstanceOf(RpcClientError);
  return error as RpcClientError;
}

const NOT_FOUND = {
  code: -32004,
  message: '订单不存在',
  data: { code: 'NOT_FOUND', httpStatus: 404 },
};

describe('batching', () => {
  it('sends queries of one tick as one GET carrying every path and input', async () => {
    const { client, fetch, requests } = clientWith();
    const results = await Promise.all([
      client.query('account.me', { sessionToken: 't' }),
      client.query('orders.recent', 20),
      client.query('categories.publicList', undefined),
    ]);

    expect(fetch).toHaveBeenCalledTimes(1);
    const [request] = requests;
    expect(request.method).toBe('GET');
    expect(request.url.origin + request.url.pathname).toBe(
      `${ENDPOINT}/account.me,orders.recent,categories.publicList`,
    );
    expect(request.url.searchParams.get('batch')).toBe('1');
    expect(Object.keys(request.inputs)).toEqual(['0', '1', '2']);
    expect(request.init.body).toBeUndefined();
    expect(request.init.credentials).toBe('omit');
    expect(request.headers['content-type']).toBe('application/json');
    expect(results).toEqual([
      { path: 'account.me', input: { sessionToken: 't' } },
      { path: 'orders.recent', input: 20 },
      { path: 'categories.publicList' },
    ]);
  });

  it('writes the address as the endpoint, the joined paths, batch=1 and the encoded inputs', async () => {
    const { client, fetch } = clientWith();
    await Promise.all([client.query('a.b', 1), client.query('c.d', 'x')]);
    // The inputs are {"0":"T:1","1":"T:\"x\""}: the fake seals of 1 and "x", percent-encoded.
    expect(fetch.mock.calls[0][0]).toBe(
      'https://shop.example/rpc/a.b,c.d?batch=1&input=' +
        '%7B%220%22%3A%22T%3A1%22%2C%221%22%3A%22T%3A%5C%22x%5C%22%22%7D',
    );
  });

  it.each([
    ['without a trailing slash', ENDPOINT],
    ['with a trailing slash', `${ENDPOINT}/`],
  ])('addresses the endpoint given %s', async (_, url) => {
    const { client, requests } = clientWith(scriptedFetch(), { url });
    await client.query('account.me', {});
    expect(requests[0].url.pathname).toBe('/rpc/account.me');
  });

  it('still sends an undefined input, as its sealed form', async () => {
    const { client, fetch, requests } = clientWith();
    await client.query('nowpayments.payOptions', undefined);
    const sent = JSON.parse(new URL(String(fetch.mock.calls[0][0])).searchParams.get('input')!);
    expect(sent).toEqual({ 0: seal(undefined) });
    expect(Object.hasOwn(requests[0].inputs, '0')).toBe(true);
  });

  it('sends queries and mutations of the same tick as a GET and a POST', async () => {
    const { client, requests } = clientWith();
    const [read, write] = await Promise.all([
      client.query('account.me', { sessionToken: 't' }),
      client.mutation('account.logout', { sessionToken: 't' }),
    ]);

    expect(requests.map((request) => request.method).sort()).toEqual(['GET', 'POST']);
    const post = requests.find((request) => request.method === 'POST')!;
    expect(post.url.search).toBe('?batch=1');
    expect(JSON.parse(String(post.init.body))).toEqual({ 0: seal({ sessionToken: 't' }) });
    expect(post.headers['content-type']).toBe('application/json');
    expect(post.init.credentials).toBe('omit');
    expect(read).toEqual({ path: 'account.me', input: { sessionToken: 't' } });
    expect(write).toEqual({ path: 'account.logout', input: { sessionToken: 't' } });
  });

  it('starts a new batch for calls made after the previous one left', async () => {
    const { client, requests } = clientWith();
    await client.query('a.one', 1);
    await client.query('a.two', 2);
    expect(requests.map((request) => request.paths)).toEqual([['a.one'], ['a.two']]);
  });

  it('asks the headers function once per request, with that request’s calls', async () => {
    const headers = vi.fn((_calls: readonly RpcOperation[]) => ({ authorization: 'Bearer admin' }));
    const { client, requests } = clientWith(scriptedFetch(), { headers });
    await Promise.all([
      client.query('a.one', 1),
      client.query('a.two', 2),
      client.mutation('a.three', 3),
    ]);

    expect(headers).toHaveBeenCalledTimes(2);
    const byCall = headers.mock.calls.map(([calls]) => calls.map((call) => call.path));
    expect(byCall.sort()).toEqual([['a.one', 'a.two'], ['a.three']]);
    for (const request of requests) {
      expect(request.headers).toEqual({
        'content-type': 'application/json',
        authorization: 'Bearer admin',
      });
    }
  });

  it('asks for headers when the request is sent, not when the call is made', async () => {
    let token = 'early';
    const { client, requests } = clientWith(scriptedFetch(), {
      headers: () => ({ authorization: `Bearer ${token}` }),
    });
    const call = client.query('a.one', 1);
    token = 'late';
    await call;
    expect(requests[0].headers.authorization).toBe('Bearer late');
  });

  it('fails every call of a batch, and sends nothing, when one input cannot be sealed', async () => {
    const { client, fetch } = clientWith(scriptedFetch(), {
      transformer: {
        ...fakeTransformer,
        serialize: (value) => {
          if (value === 'poison') throw new Error('__proto__ is a prototype pollution risk');
          return fakeTransformer.serialize(value);
        },
      },
    });
    const errors = await Promise.all([
      rejection(client.query('a.one', 1)),
      rejection(client.query('a.two', 'poison')),
    ]);
    expect(fetch).not.toHaveBeenCalled();
    expect(errors.map((error) => error.message)).toEqual([
      '__proto__ is a prototype pollution risk',
      '__proto__ is a prototype pollution risk',
    ]);
  });
});

describe('answers', () => {
  it('rejects every call with the same service error when the body is one error object', async () => {
    const { client } = clientWith(scriptedFetch(() => json(fail(NOT_FOUND), 404)));
    const errors = await Promise.all([
      rejection(client.query('orders.recent', 20)),
      rejection(client.query('account.me', { sessionToken: 't' })),
    ]);
    for (const error of errors) {
      expect(error.message).toBe('订单不存在');
      expect(error.shape).toEqual(NOT_FOUND);
      expect(error.data).toEqual(NOT_FOUND.data);
      expect(rpcErrorCode(error)).toBe('NOT_FOUND');
    }
  });

  it('treats an HTTP 500 whose body is an answer array like any other answer', async () => {
    const { client } = clientWith(
      scriptedFetch(() => json([ok('fine'), fail({ code: -32603, message: '服务繁忙' })], 500)),
    );
    const [first, second] = await Promise.all([
      outcome(client.query('a.one', 1)),
      outcome(client.query('a.two', 2)),
    ]);
    expect(first).toEqual({ value: 'fine' });
    expect((second.error as RpcClientError).message).toBe('服务繁忙');
  });

  it.each([
    ['sealed data that fails its check', { result: { type: 'data', data: 'deadbeef' } }],
    ['a result that is not an object', { result: 'plain' }],
    ['a result without data', { result: { type: 'data' } }],
    ['a result of another type', { result: { type: 'stopped', data: seal(1) } }],
    ['an error that fails to open', { error: 'deadbeef' }],
    ['an error without a numeric code', fail({ code: 'NOT_FOUND', message: 'x' })],
    ['an error that opens to a list', fail([{ code: -32004 }])],
    ['an element that is not an object', 42],
    ['a null element', null],
  ])('fails only the call answered by %s', async (_, bad) => {
    const { client } = clientWith(scriptedFetch(() => [ok('first'), bad, ok('third')]));
    const results = await Promise.all([
      outcome(client.query('a.one', 1)),
      outcome(client.query('a.two', 2)),
      outcome(client.query('a.three', 3)),
    ]);
    expect(results[0]).toEqual({ value: 'first' });
    expect(results[2]).toEqual({ value: 'third' });
    expect(results[1].error).toBeInstanceOf(RpcClientError);
    expect((results[1].error as RpcClientError).message).toBe(
      'Unable to transform response from server',
    );
  });

  it('accepts a success element without a result type', async () => {
    const { client } = clientWith(scriptedFetch(() => [{ result: { data: seal({ a: 1 }) } }]));
    await expect(client.query('a.one', 1)).resolves.toEqual({ a: 1 });
  });

  it('rejects only the calls the answer leaves out with "Missing result"', async () => {
    const { client } = clientWith(scriptedFetch(() => [ok('only')]));
    const results = await Promise.all([
      outcome(client.query('a.one', 1)),
      outcome(client.query('a.two', 2)),
      outcome(client.query('a.three', 3)),
    ]);
    expect(results[0]).toEqual({ value: 'only' });
    for (const result of results.slice(1)) {
      expect((result.error as RpcClientError).message).toBe('Missing result');
    }
  });

  it.each<[string, () => unknown, RegExp]>([
    [
      'a body that is not JSON',
      () => new Response('<html>502 Bad Gateway</html>', { status: 502 }),
      // The JSON parser's own wording, which differs between engines.
      /^Unexpected token .*JSON/,
    ],
    ['a network failure', () => new TypeError('Failed to fetch'), /^Failed to fetch$/],
  ])('rejects every call with the platform’s message on %s', async (_, answer, expected) => {
    const { client } = clientWith(scriptedFetch(answer));
    const errors = await Promise.all([
      rejection(client.query('a.one', 1)),
      rejection(client.mutation('a.two', 2)),
    ]);
    for (const error of errors) {
      expect(error.message).toMatch(expected);
      expect(error.cause).toBeInstanceOf(Error);
      expect(error.message).toBe((error.cause as Error).message);
    }
  });

  it('turns a thrown value that is no error into "Unknown error"', async () => {
    const { client } = clientWith(
      scriptedFetch(() => {
        throw 'socket gone';
      }),
    );
    const error = await rejection(client.query('a.one', 1));
    expect(error.message).toBe('Unknown error');
    expect(error.cause).toBe('socket gone');
  });
});

describe('cancelling', () => {
  it('rejects calls cancelled before the batch leaves with "Aborted" and leaves them out', async () => {
    const { client, requests } = clientWith();
    const gone = new AbortController();
    const cancelled = client.query('a.gone', 1, { signal: gone.signal });
    const kept = client.query('a.kept', 2);
    gone.abort();

    expect((await rejection(cancelled)).message).toBe('Aborted');
    await expect(kept).resolves.toEqual({ path: 'a.kept', input: 2 });
    expect(requests.map((request) => request.paths)).toEqual([['a.kept']]);
  });

  it('sends nothing when every call was cancelled before the batch left', async () => {
    const { client, fetch } = clientWith();
    const controller = new AbortController();
    const call = client.query('a.gone', 1, { signal: controller.signal });
    controller.abort();
    expect((await rejection(call)).message).toBe('Aborted');
    expect(fetch).not.toHaveBeenCalled();
  });

  it('aborts the request once every call of a sent batch is cancelled', async () => {
    const held = deferred();
    const { client, requests } = clientWith(
      scriptedFetch(async (request) => {
        await held.promise;
        return echoAll(request.paths);
      }),
    );
    const first = new AbortController();
    const second = new AbortController();
    const calls = [
      client.query('a.one', 1, { signal: first.signal }),
      client.query('a.two', 2, { signal: second.signal }),
    ];
    await flushPromises();
    const signal = requests[0].init.signal!;

    first.abort();
    expect(signal.aborted).toBe(false);
    second.abort();
    expect(signal.aborted).toBe(true);
    held.resolve();
    const errors = await Promise.all(calls.map(rejection));
    expect(errors.map((error) => error.message)).toEqual(['Aborted', 'Aborted']);
  });

  it('keeps the request when only some of its calls are cancelled', async () => {
    const held = deferred();
    const { client, requests } = clientWith(
      scriptedFetch(async (request) => {
        await held.promise;
        return echoAll(request.paths);
      }),
    );
    const controller = new AbortController();
    const cancelled = client.query('a.one', 1, { signal: controller.signal });
    const kept = client.query('a.two', 2);
    await flushPromises();

    controller.abort();
    expect((await rejection(cancelled)).message).toBe('Aborted');
    held.resolve();
    await expect(kept).resolves.toBe('a.two');
    expect(requests[0].init.signal!.aborted).toBe(false);
  });
});

function echoAll(paths: string[]) {
  return paths.map((path) => ok(path));
}
