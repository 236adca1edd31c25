// What the writer does with each kind of value, and the typed arrays the reader may rebuild.

import type { AnnotationType } from './types';

export const TYPED_ARRAYS = {
  Int8Array,
  Uint8Array,
  Int16Array,
  Uint16Array,
  Int32Array,
  Uint32Array,
  Float32Array,
  Float64Array,
  Uint8ClampedArray,
} as const;

export type TypedArrayName = keyof typeof TYPED_ARRAYS;

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null) return false;
  if (value === Object.prototype) return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === null || proto === Object.prototype;
}

function isTypedArray(value: unknown): value is ArrayLike<number> & ArrayBufferView {
  return ArrayBuffer.isView(value) && !(value instanceof DataView);
}

export interface Transformed {
  type: AnnotationType;
  value: unknown;
}

// The rules in the order they are tried; the first that applies wins. Classes, symbols and custom
// transformers would come first, but this page registers none, so they never apply.
export function transformValue(value: unknown): Transformed | undefined {
  if (isTypedArray(value)) {
    return { type: ['typed-array', value.constructor.name], value: Array.from(value) };
  }
  if (value === undefined) return { type: 'undefined', value: null };
  if (typeof value === 'bigint') return { type: 'bigint', value: value.toString() };
  if (value instanceof Date && !Number.isNaN(value.getTime())) {
    return { type: 'Date', value: value.toISOString() };
  }
  if (value instanceof Error) {
    return { type: 'Error', value: { name: value.name, message: value.message } };
  }
  if (value instanceof RegExp) return { type: 'regexp', value: String(value) };
  if (value instanceof Set) return { type: 'set', value: Array.from(value) };
  if (value instanceof Map) return { type: 'map', value: Array.from(value.entries()) };
  if (typeof value === 'number') {
    if (Number.isNaN(value) || value === Infinity || value === -Infinity) {
      return { type: 'number', value: String(value) };
    }
    if (Object.is(value, -0)) return { type: 'number', value: '-0' };
  }
  if (value instanceof URL) return { type: 'URL', value: value.href };
  return undefined;
}
