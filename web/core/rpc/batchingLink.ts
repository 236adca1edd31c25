import { RpcClientError, type RpcErrorShape } from './errors';

export type RpcOperationType = 'query' | 'mutation';

/** One procedure call as the client hands it to the link. */
export interface RpcOperation {
  /** Numbers operations inside this page only; it never goes on the wire. */
  id: number;
  type: RpcOperationType;
  /** Dotted procedure name, `namespace.procedure`. */
  path: string;
  input: unknown;
  signal?: AbortSignal;
}

/** Carries one operation to the service and settles with its opened result. */
export type RpcLink = (operation: RpcOperation) => Promise<unknown>;

/** Turns values into the payloads that travel and back; `deserialize` throws on anything bad. */
export interface PayloadTransformer {
  serialize(value: unknown): string | object;
  deserialize(payload: unknown): unknown;
}

export type RpcHeaders = Record<string, string>;

export interface BatchingLinkOptions {
  /** The RPC endpoint; one trailing `/` is dropped. */
  url: string;
  /** Extra headers for one HTTP request, asked for when that request is sent. */
  headers?: (calls: readonly RpcOperation[]) => RpcHeaders | Promise<RpcHeaders>;
  transformer: PayloadTransformer;
  /** Defaults to the platform's fetch, looked up per request. */
  fetch?: typeof fetch;
}

const ABORTED = 'Aborted';
const MISSING_RESULT = 'Missing result';
const UNTRANSFORMABLE = 'Unable to transform response from server';
const UNKNOWN = 'Unknown error';

interface PendingCall {
  operation: RpcOperation;
  resolve: (value: unknown) => void;
  reject: (error: RpcClientError) => void;
  settled: boolean;
}

type Outcome = { ok: true; value: unknown } | { ok: false; error: RpcClientError };

function settle(call: PendingCall, outcome: Outcome): void {
  if (call.settled) return;
  call.settled = true;
  if (outcome.ok) call.resolve(outcome.value);
  else call.reject(outcome.error);
}

function failure(message: string, cause?: unknown): Outcome {
  const options = cause === undefined ? {} : { cause };
  return { ok: false, error: new RpcClientError(message, options) };
}

/** Failures outside the answer's format keep the platform's own message when there is one. */
function transportFailure(thrown: unknown): Outcome {
  if (thrown instanceof RpcClientError) return { ok: false, error: thrown };
  // Compared by shape rather than class: errors raised by the DOM layer may come from another
  // realm, where `instanceof Error` does not hold.
  if (typeof thrown === 'object' && thrown !== null && 'message' in thrown) {
    const { message } = thrown;
    if (typeof message === 'string') return failure(message, thrown);
  }
  return failure(UNKNOWN, thrown);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readErrorElement(sealed: unknown, transformer: PayloadTransformer): Outcome {
  let opened: unknown;
  try {
    opened = transformer.deserialize(sealed);
  } catch (cause) {
    return failure(UNTRANSFORMABLE, cause);
  }
  if (!isRecord(opened) || typeof opened.code !== 'number') return failure(UNTRANSFORMABLE);
  const shape = opened as RpcErrorShape;
  // The service always writes a user-facing text; without one the code's name is the best we
  // can show.
  const name = isRecord(shape.data) ? shape.data.code : undefined;
  const message =
    typeof shape.message === 'string' ? shape.message : typeof name === 'string' ? name : UNKNOWN;
  return { ok: false, error: new RpcClientError(message, { shape }) };
}

function readElement(element: unknown, transformer: PayloadTransformer): Outcome {
  if (element === undefined) return failure(MISSING_RESULT);
  if (!isRecord(element)) return failure(UNTRANSFORMABLE);
  if ('error' in element) return readErrorElement(element.error, transformer);
  const result = element.result;
  if (!isRecord(result) || !('data' in result)) return failure(UNTRANSFORMABLE);
  if (result.type !== undefined && result.type !== 'data') return failure(UNTRANSFORMABLE);
  try {
    return { ok: true, value: transformer.deserialize(result.data) };
  } catch (cause) {
    return failure(UNTRANSFORMABLE, cause);
  }
}

/**
 * Gathers the calls made within one tick into one HTTP request per kind: queries travel as one
 * GET, mutations as one POST, each carrying every call's sealed input under its position.
 */
export function batchingLink(options: BatchingLinkOptions): RpcLink {
  const endpoint = options.url.endsWith('/') ? options.url.slice(0, -1) : options.url;
  const pending: Record<RpcOperationType, PendingCall[]> = { query: [], mutation: [] };

  function flush(type: RpcOperationType): void {
    const due = pending[type];
    pending[type] = [];
    const batch: PendingCall[] = [];
    for (const call of due) {
      if (call.operation.signal?.aborted) settle(call, failure(ABORTED));
      else batch.push(call);
    }
    if (batch.length > 0) void send(type, batch);
  }

  async function send(type: RpcOperationType, batch: PendingCall[]): Promise<void> {
    const controller = new AbortController();
    const detach: Array<() => void> = [];
    let cancelled = 0;
    for (const call of batch) {
      const signal = call.operation.signal;
      if (!signal) continue;
      const onAbort = () => {
        if (call.settled) return;
        settle(call, failure(ABORTED));
        cancelled += 1;
        // Nobody waits for this answer any more.
        if (cancelled === batch.length) controller.abort();
      };
      signal.addEventListener('abort', onAbort, { once: true });
      detach.push(() => signal.removeEventListener('abort', onAbort));
    }

    try {
      const operations = batch.map((call) => call.operation);
      // Inputs are sealed together while the request is built, so one input that cannot be
      // sealed leaves the whole request unsent.
      const inputs: Record<string, string | object> = {};
      operations.forEach((operation, index) => {
        inputs[String(index)] = options.transformer.serialize(operation.input);
      });
      let address = `${endpoint}/${operations.map((operation) => operation.path).join(',')}?batch=1`;
      const init: RequestInit = { credentials: 'omit', signal: controller.signal };
      if (type === 'query') {
        address += `&input=${encodeURIComponent(JSON.stringify(inputs))}`;
        init.method = 'GET';
      } else {
        init.method = 'POST';
        init.body = JSON.stringify(inputs);
      }
      const extra = options.headers ? await options.headers(operations) : {};
      init.headers = { 'content-type': 'application/json', ...extra };
      if (controller.signal.aborted) return;

      const doFetch = options.fetch ?? globalThis.fetch;
      const response = await doFetch(address, init);
      // Whole-request failures arrive with an error status and a JSON body that explains them,
      // so the body is read whatever the status says.
      const body: unknown = await response.json();
      batch.forEach((call, index) => {
        const element = Array.isArray(body) ? body[index] : body;
        settle(call, readElement(element, options.transformer));
      });
    } catch (thrown) {
      const outcome = transportFailure(thrown);
      for (const call of batch) settle(call, outcome);
    } finally {
      for (const remove of detach) remove();
    }
  }

  return (operation) =>
    new Promise<unknown>((resolve, reject) => {
      const list = pending[operation.type];
      list.push({ operation, resolve, reject, settled: false });
      if (list.length === 1) setTimeout(() => flush(operation.type), 0);
    });
}
