// The named values of the shared wire-format vectors. Each side builds them on its own and
// compares its TypedJson text with the other side's, so every entry must stay exactly as listed
// in tests/vectors/README.md.

export interface VectorCase {
  name: string;
  /** Builds a fresh value each time: some cases hold cycles, and readers may mutate. */
  build: () => unknown;
}

function catalogue() {
  const items = Array.from({ length: 20 }, (_, i) => ({
    id: i + 1,
    title: `商品 ${i + 1}`,
    price: (i + 1) * 1.25,
    tags: [`t${i % 3}`],
    createdAt: new Date(1700000000000 + i * 86400000),
    stock: i % 4 === 0 ? undefined : i * 10,
  }));
  return { rate: 6.7, items };
}

export const vectorCases: readonly VectorCase[] = [
  { name: 'undefined', build: () => undefined },
  { name: 'one', build: () => 1 },
  { name: 'null', build: () => null },
  { name: 'true', build: () => true },
  { name: 'text', build: () => '万特利 ✓ "q" \\ \n\t\u0001 😀' },
  { name: 'numbers', build: () => [0, -1.5, 1e21, 1.5e-7, 123456789.125, 2 ** 53, 0.1] },
  { name: 'a-b', build: () => ({ a: undefined, b: new Date(0) }) },
  { name: 'map-date-key', build: () => new Map([[new Date(0), 'epoch']]) },
  {
    name: 'shared',
    build: () => {
      const s = { n: 1 };
      return { x: s, y: { z: s } };
    },
  },
  {
    name: 'self-cycle',
    build: () => {
      const o: Record<string, unknown> = { name: 'loop' };
      o.self = o;
      return o;
    },
  },
  {
    name: 'root-array-cycle',
    build: () => {
      const a: unknown[] = [1];
      a.push(a);
      return a;
    },
  },
  {
    name: 'specials',
    build: () => ({
      nan: NaN,
      inf: Infinity,
      ninf: -Infinity,
      nzero: -0,
      big: 12345678901234567890n,
      neg: -5n,
      re: /a.b\/c/gi,
      url: new URL('https://example.com/a?b=1#c'),
      err: new Error('boom'),
    }),
  },
  { name: 'set-nested', build: () => new Set([1, 'two', { three: new Date(3) }, [4]]) },
  {
    name: 'typed',
    build: () => ({
      u8: new Uint8Array([1, 2, 255]),
      f64: new Float64Array([1.5, -2]),
      i16: new Int16Array([-3]),
    }),
  },
  { name: 'dotted-keys', build: () => ({ 'a.b': { c: new Date(0) }, 'x\\y': undefined }) },
  { name: 'integer-keys', build: () => ({ b: 1, 2: 'two', a: [undefined], 1: 'one' }) },
  {
    name: 'array-inner',
    build: () => [undefined, 2, new Date(0), [new Map([['k', undefined]])]],
  },
  {
    name: 'error-shape',
    build: () => ({
      code: -32004,
      message: '未找到该接口',
      data: { code: 'NOT_FOUND', httpStatus: 404, path: 'no.such' },
    }),
  },
  { name: 'catalogue', build: catalogue },
];
