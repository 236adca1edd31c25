/**
 * Numeric codes the service puts into the `code` of an error, JSON-RPC style. The string name
 * travels beside it in `data.code`, and that name is what screens branch on: two names share
 * -32603, so the number alone cannot tell them apart.
 */
export const RPC_ERROR_CODES = {
  PARSE_ERROR: -32700,
  BAD_REQUEST: -32600,
  INTERNAL_SERVER_ERROR: -32603,
  NOT_IMPLEMENTED: -32603,
  UNAUTHORIZED: -32001,
  FORBIDDEN: -32003,
  NOT_FOUND: -32004,
  METHOD_NOT_SUPPORTED: -32005,
  TIMEOUT: -32008,
  CONFLICT: -32009,
  PRECONDITION_FAILED: -32012,
  PAYLOAD_TOO_LARGE: -32013,
  UNPROCESSABLE_CONTENT: -32022,
  TOO_MANY_REQUESTS: -32029,
  CLIENT_CLOSED_REQUEST: -32099,
} as const;

export type RpcErrorCodeName = keyof typeof RPC_ERROR_CODES;

/** The `data` member of a service error: the code's name plus whatever the service adds. */
export interface RpcErrorData {
  /** One of the names of `RPC_ERROR_CODES`, or a newer one the service knows. */
  code?: string;
  [member: string]: unknown;
}

/** A service error as it arrives once opened. */
export interface RpcErrorShape {
  code: number;
  message?: string;
  data?: RpcErrorData;
  [member: string]: unknown;
}

interface RpcClientErrorOptions {
  shape?: RpcErrorShape;
  cause?: unknown;
}

/**
 * The one error type that screens get from calls. A service error carries its opened object in
 * `shape` (and its `data`); a transport or format failure carries the underlying failure in
 * `cause`.
 */
export class RpcClientError extends Error {
  readonly shape: RpcErrorShape | undefined;
  readonly data: RpcErrorData | undefined;

  constructor(message: string, options: RpcClientErrorOptions = {}) {
    super(message, 'cause' in options ? { cause: options.cause } : undefined);
    this.name = 'RpcClientError';
    this.shape = options.shape;
    const data = options.shape?.data;
    this.data = typeof data === 'object' && data !== null ? data : undefined;
  }
}

/** The code name (`NOT_FOUND`, …) of a service error, if the failure was one. */
export function rpcErrorCode(error: unknown): string | undefined {
  if (!(error instanceof RpcClientError)) return undefined;
  const code = error.data?.code;
  return typeof code === 'string' ? code : undefined;
}
