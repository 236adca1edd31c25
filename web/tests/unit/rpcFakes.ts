import { vi } from 'vitest';
import type { PayloadTransformer } from '../../core/rpc/batchingLink';

const UNDEFINED = '\u0000undefined';

function restore(value: unknown): unknown {
  if (value === UNDEFINED) return undefined;
  if (Array.isArray(value)) return value.map(restore);
  if (typeof value === 'object' && value !== null) {
    const record = value as Record<string, unknown>;
    for (const key of Object.keys(record)) record[key] = restore(record[key]);
  }
  return value;
}

/**
 * A reversible stand-in for the sealing transformer: payloads are readable JSON behind a "T:"
 * tag, `undefined` survives the trip (members included, as the real format keeps them), and
 * anything without the tag fails to open.
 */
export const fakeTransformer: PayloadTransformer = {
  serialize: (value) =>
    `T:${JSON.stringify(value, (_key, member: unknown) => (member === undefined ? UNDEFINED : member))}`,
  deserialize: (payload) => {
    if (typeof payload !== 'string' || !payload.startsWith('T:')) {
      throw new Error('Hash check failed');
    }
    return restore(JSON.parse(payload.slice(2)));
  },
};

export const seal = (value: unknown) => fakeTransformer.serialize(value) as string;

/** A success element of the answer array. */
export const ok = (value: unknown) => ({ result: { type: 'data', data: seal(value) } });

/** An error element of the answer array. */
export const fail = (shape: unknown) => ({ error: seal(shape) });

export const ENDPOINT = 'https://shop.example/rpc';

/** One HTTP request as the service would see it, with the sealed inputs opened. */
export interface SeenRequest {
  url: URL;
  method: string;
  paths: string[];
  /** Call number → opened input; `hasOwn` tells a sent `undefined` from a missing one. */
  inputs: Record<string, unknown>;
  headers: Record<string, string>;
  init: RequestInit;
}

function decode(input: RequestInfo | URL, init: RequestInit = {}): SeenRequest {
  const url = new URL(String(input));
  const method = init.method ?? 'GET';
  const sealed =
    method === 'GET'
      ? (JSON.parse(url.searchParams.get('input') ?? 'null') as Record<string, string>)
      : (JSON.parse(String(init.body)) as Record<string, string>);
  const inputs: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(sealed))
    inputs[key] = fakeTransformer.deserialize(value);
  const lastSegment = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
  return {
    url,
    method,
    paths: lastSegment.split(','),
    inputs,
    headers: { ...(init.headers as Record<string, string>) },
    init,
  };
}

/**
 * A JSON answer. Its body is read within promise callbacks alone, so fake timers see every answer
 * arrive at the moment they expect it.
 */
class JsonAnswer {
  readonly ok: boolean;
  constructor(
    private readonly body: unknown,
    readonly status: number,
  ) {
    this.ok = status >= 200 && status < 300;
  }
  json(): Promise<unknown> {
    return Promise.resolve(JSON.parse(JSON.stringify(this.body)));
  }
}

export const json = (body: unknown, status = 200) => new JsonAnswer(body, status);

type Answer = (request: SeenRequest) => unknown;

/** Answers every call with its own path and input, so routing mistakes show. */
export const echo: Answer = (request) =>
  request.paths.map((path, index) => ok({ path, input: request.inputs[String(index)] }));

/**
 * A fetch that records each request and answers through `answer`: a `Response` or `json(…)` is
 * returned as it is, an `Error` is thrown, anything else becomes a JSON body with status 200.
 */
export function scriptedFetch(answer: Answer = echo) {
  const requests: SeenRequest[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const request = decode(input, init);
    requests.push(request);
    const out = await answer(request);
    if (out instanceof Error) throw out;
    const response = out instanceof Response || out instanceof JsonAnswer ? out : json(out);
    return response as Response;
  });
  return { fetch, requests };
}

/** A promise with its settle functions, for answers that must wait. */
export function deferred<T = void>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}
