/**
 * Building blocks of the procedure contract. A procedure is declared once with its kind and its
 * input and output types; the typed hooks are derived from these declarations, so a screen that
 * passes the wrong input does not compile.
 */

export type ProcedureKind = 'query' | 'mutation' | 'infinite';

export interface Procedure<K extends ProcedureKind = ProcedureKind, I = unknown, O = unknown> {
  readonly kind: K;
  /** Carries the input and output types for the compiler; never set at run time. */
  readonly types?: { readonly input: I; readonly output: O };
}

/** Opaque page position handed out by a paginated list and sent back for the next page. */
export type RpcCursor = string | number;

/** One page of a paginated list; a missing or null `nextCursor` means it was the last. */
export interface Page<T, C = RpcCursor> {
  items: T[];
  nextCursor?: C | null;
}

/** A read. `void` as input means the procedure takes none. */
export function query<I = void, O = unknown>(): Procedure<'query', I, O> {
  return { kind: 'query' };
}

/** A change. */
export function mutation<I = void, O = unknown>(): Procedure<'mutation', I, O> {
  return { kind: 'mutation' };
}

/**
 * A paginated read: the input holds an optional `cursor`, the output a `nextCursor`. It may also
 * be read as a plain query (one page, without a cursor).
 */
export function infinite<
  I extends { cursor?: unknown },
  O extends { nextCursor?: unknown },
>(): Procedure<'infinite', I, O> {
  return { kind: 'infinite' };
}

export type Namespace = Record<string, Procedure>;
export type ContractShape = Record<string, Namespace>;

export type InputOf<P> = P extends Procedure<ProcedureKind, infer I, unknown> ? I : never;
export type OutputOf<P> = P extends Procedure<ProcedureKind, unknown, infer O> ? O : never;
