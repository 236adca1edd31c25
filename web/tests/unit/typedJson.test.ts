import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { deserialize, parse, serialize, stringify } from '../../core/rpc/typedJson';
import { graphDifference, graphValue, memberName } from './graph';

const EPOCH = '1970-01-01T00:00:00.000Z';

function sharedPair() {
  const s = { n: 1 };
  return { x: s, y: { z: s } };
}

function selfCycle() {
  const o: Record<string, unknown> = { name: 'loop' };
  o.self = o;
  return o;
}

describe('TypedJson edge cases', () => {
  it.each([
    ['undefined', () => undefined, { json: null, meta: { values: ['undefined'] } }],
    [
      'a undefined, b the epoch',
      () => ({ a: undefined, b: new Date(0) }),
      {
        json: { a: null, b: EPOCH },
        meta: { values: { a: ['undefined'], b: ['Date'] } },
      },
    ],
    [
      'a map keyed by a date',
      () => new Map([[new Date(0), 'epoch']]),
      { json: [[EPOCH, 'epoch']], meta: { values: ['map', { '0.0': ['Date'] }] } },
    ],
    [
      'one object under x and under y.z',
      sharedPair,
      {
        json: { x: { n: 1 }, y: { z: { n: 1 } } },
        meta: { referentialEqualities: { x: ['y.z'] } },
      },
    ],
    [
      'an object that contains itself',
      selfCycle,
      { json: { name: 'loop', self: null }, meta: { referentialEqualities: [['self']] } },
    ],
  ])('%s', (_name, build, document) => {
    expect(serialize(build())).toStrictEqual(document);
    expect(graphDifference(parse(stringify(build())), build())).toBeUndefined();
  });

  it('restores a map key as a date', () => {
    const map = parse(stringify(new Map([[new Date(0), 'epoch']]))) as Map<unknown, unknown>;
    const [key] = [...map.keys()];
    expect(key).toBeInstanceOf(Date);
    expect((key as Date).getTime()).toBe(0);
    expect(map.get(key)).toBe('epoch');
  });

  it('restores one shared object and a cycle as identities', () => {
    const shared = parse(stringify(sharedPair())) as { x: object; y: { z: object } };
    expect(shared.y.z).toBe(shared.x);
    const loop = parse(stringify(selfCycle())) as { self: unknown };
    expect(loop.self).toBe(loop);
  });
});

describe('TypedJson text', () => {
  it.each<[string, () => unknown, string]>([
    ['a plain number has no meta', () => 1, '{"json":1}'],
    [
      'meta holds values before equalities',
      () => {
        const date = new Date(0);
        return { d: date, e: date };
      },
      `{"json":{"d":"${EPOCH}","e":"${EPOCH}"},` +
        '"meta":{"values":{"d":["Date"],"e":["Date"]},"referentialEqualities":{"d":["e"]}}}',
    ],
    [
      'integer-like members come first, as JavaScript enumerates them',
      () => ({ b: 1, 2: 'x', a: [undefined], 1: 'y' }),
      '{"json":{"1":"y","2":"x","b":1,"a":[null]},"meta":{"values":{"a.0":["undefined"]}}}',
    ],
    [
      'integer-like annotation keys come before lifted ones',
      () => [[undefined], undefined],
      '{"json":[[null],null],"meta":{"values":{"1":["undefined"],"0.0":["undefined"]}}}',
    ],
    [
      'numbers print as JavaScript prints them',
      () => [1e21, 1.5e-7, 0.1, 2 ** 53, -1.5],
      '{"json":[1e+21,1.5e-7,0.1,9007199254740992,-1.5]}',
    ],
    [
      'a lifted table keeps its own integer-like keys first',
      () => ({ a: [{ d: undefined }, undefined] }),
      '{"json":{"a":[{"d":null},null]},"meta":{"values":{"a.1":["undefined"],"a.0.d":["undefined"]}}}',
    ],
    [
      'a dotted member name meeting the same lifted path keeps its place and takes the later entry',
      () => ({ 'a.b': undefined, a: { b: 1n } }),
      '{"json":{"a.b":null,"a":{"b":"1"}},"meta":{"values":{"a.b":["bigint"]}}}',
    ],
    [
      'a shared object is annotated inside wherever it is met',
      () => {
        const o = { d: undefined };
        return { x: o, y: { z: o } };
      },
      '{"json":{"x":{"d":null},"y":{"z":{"d":null}}},' +
        '"meta":{"values":{"x.d":["undefined"],"y.z.d":["undefined"]},"referentialEqualities":{"x":["y.z"]}}}',
    ],
  ])('%s', (_name, build, text) => {
    expect(stringify(build())).toBe(text);
  });

  const { v: jsonTree } = fc.letrec<{ v: unknown }>((tie) => ({
    v: fc.oneof(
      { depthSize: 'small' },
      fc.constant(null),
      fc.boolean(),
      fc.string({ unit: 'binary' }),
      fc.double({ noNaN: true, noDefaultInfinity: true }).filter((n) => !Object.is(n, -0)),
      fc.array(tie('v'), { maxLength: 4 }),
      fc.dictionary(memberName, tie('v'), { maxKeys: 4, noNullPrototype: true }),
    ),
  }));

  it('writes a pure JSON value as it is, with no meta', () => {
    fc.assert(
      fc.property(jsonTree, (value) => {
        expect(stringify(value)).toBe(JSON.stringify({ json: value }));
      }),
    );
  });
});

describe('TypedJson rules', () => {
  class Point {
    x = 1;
    y = 2;
  }

  it.each<[string, unknown, unknown, unknown]>([
    ['undefined', undefined, null, 'undefined'],
    ['bigint', 12345678901234567890n, '12345678901234567890', 'bigint'],
    ['negative bigint', -5n, '-5', 'bigint'],
    ['date', new Date(Date.UTC(2024, 1, 29, 12, 34, 56, 7)), '2024-02-29T12:34:56.007Z', 'Date'],
    ['error', new Error('boom'), { name: 'Error', message: 'boom' }, 'Error'],
    ['error subclass', new TypeError('bad'), { name: 'TypeError', message: 'bad' }, 'Error'],
    ['regexp', /a.b\/c/gi, '/a.b\\/c/gi', 'regexp'],
    ['set', new Set([1, 'two']), [1, 'two'], 'set'],
    [
      'map',
      new Map<unknown, unknown>([
        ['k', 1],
        [2, 'v'],
      ]),
      [
        ['k', 1],
        [2, 'v'],
      ],
      'map',
    ],
    ['NaN', NaN, 'NaN', 'number'],
    ['infinity', Infinity, 'Infinity', 'number'],
    ['negative infinity', -Infinity, '-Infinity', 'number'],
    ['negative zero', -0, '-0', 'number'],
    ['URL', new URL('https://example.com/a b?q=1#f'), 'https://example.com/a%20b?q=1#f', 'URL'],
    ['Uint8Array', new Uint8Array([1, 2, 255]), [1, 2, 255], ['typed-array', 'Uint8Array']],
    ['Float32Array', new Float32Array([0.5, -2]), [0.5, -2], ['typed-array', 'Float32Array']],
    ['Int16Array', new Int16Array([-3]), [-3], ['typed-array', 'Int16Array']],
    [
      'Uint8ClampedArray',
      new Uint8ClampedArray([300, -1]),
      [255, 0],
      ['typed-array', 'Uint8ClampedArray'],
    ],
  ])('%s', (_name, value, json, type) => {
    expect(serialize({ v: value })).toStrictEqual({
      json: { v: json },
      meta: { values: { v: [type] } },
    });
    expect(graphDifference(parse(stringify({ v: value })), { v: value })).toBeUndefined();
  });

  it.each<[string, () => unknown, string, unknown]>([
    ['an invalid date', () => ({ d: new Date(NaN) }), '{"json":{"d":null}}', { d: null }],
    [
      'a class instance',
      () => ({ p: new Point() }),
      '{"json":{"p":{"x":1,"y":2}}}',
      { p: { x: 1, y: 2 } },
    ],
    ['a function member', () => ({ f: () => 1, k: 1 }), '{"json":{"k":1}}', { k: 1 }],
    ['a data view', () => [new DataView(new ArrayBuffer(2))], '{"json":[{}]}', [{}]],
  ])('writes %s unchanged', (_name, build, text, restored) => {
    expect(stringify(build())).toBe(text);
    expect(parse(text)).toStrictEqual(restored);
  });
});

describe('TypedJson annotation tree', () => {
  it.each<[string, unknown, unknown]>([
    ['a root array', [undefined], { '0': ['undefined'] }],
    ['a root set with nothing inside to restore', new Set([1]), ['set']],
    ['a root set with a date inside', new Set([new Date(0)]), ['set', { '0': ['Date'] }]],
    ['a lifted entry', { a: { b: new Date(0) } }, { 'a.b': ['Date'] }],
    ['a deeply lifted entry', { a: [{ b: [undefined] }] }, { 'a.0.b.0': ['undefined'] }],
    [
      'a transformed child keeps its own inner table',
      { m: new Map([['k', undefined]]) },
      { m: ['map', { '0.1': ['undefined'] }] },
    ],
    [
      'inside a transformed child the entries are lifted again',
      { a: [new Set([{ d: new Date(0) }])] },
      { 'a.0': ['set', { '0.d': ['Date'] }] },
    ],
    [
      'dots escaped in lifted keys, not in a direct child',
      { 'a.b': { c: new Date(0) }, 'x\\y': undefined },
      { 'a\\.b.c': ['Date'], 'x\\y': ['undefined'] },
    ],
    [
      'a map value inside a map key',
      new Map([[new Map([[1, 2n]]), 0]]),
      ['map', { '0.0': ['map', { '0.1': ['bigint'] }] }],
    ],
  ])('%s', (_name, value, values) => {
    expect(serialize(value).meta?.values).toStrictEqual(values);
    expect(graphDifference(parse(stringify(value)), value)).toBeUndefined();
  });
});

describe('TypedJson equality map', () => {
  const s = () => ({ s: true });

  it.each<[string, () => unknown, unknown]>([
    [
      'shortest path first',
      () => {
        const o = s();
        return { a: { b: { c: o } }, d: o };
      },
      { d: ['a.b.c'] },
    ],
    [
      'ties in walk order',
      () => {
        const o = s();
        return { p: o, q: [o], r: o };
      },
      { p: ['r', 'q.0'] },
    ],
    [
      'groups in the order their objects were first met',
      () => {
        const [o1, o2] = [s(), s()];
        return { a: o2, b: o1, c: o2, d: o1 };
      },
      { a: ['c'], b: ['d'] },
    ],
    ['the root alone', selfCycle, [['self']]],
    [
      'the root with other groups',
      () => {
        const root = sharedPair() as Record<string, unknown>;
        root.self = root;
        root.again = root;
        return root;
      },
      [['self', 'again'], { x: ['y.z'] }],
    ],
    [
      'a root array cycle',
      () => {
        const a: unknown[] = [1];
        a.push(a);
        return a;
      },
      [['1']],
    ],
    [
      'escaped dots in every key',
      () => {
        const o = s();
        return { 'p.q': { 'r.s': o }, t: o };
      },
      { t: ['p\\.q.r\\.s'] },
    ],
    [
      'positions inside sets and maps',
      () => {
        const o = s();
        return [o, new Set([o]), new Map([[o, o]])];
      },
      { '0': ['1.0', '2.0.0', '2.0.1'] },
    ],
    [
      'equal big integers and NaNs count as one value',
      () => [NaN, 7n, NaN, 7n],
      { '0': ['2'], '1': ['3'] },
    ],
  ])('%s', (_name, build, equalities) => {
    expect(serialize(build()).meta?.referentialEqualities).toStrictEqual(equalities);
    expect(graphDifference(parse(stringify(build())), build())).toBeUndefined();
  });

  it('restores cycles that pass through another shared object', () => {
    // o and p point at each other and both hang off the root: the second copy of p that the
    // text holds must end up as the one object that o points to.
    const p: Record<string, unknown> = {};
    const o: Record<string, unknown> = { p };
    p.o = o;
    const value = { o, p };
    const back = parse(stringify(value)) as typeof value;
    expect(graphDifference(back, value)).toBeUndefined();
    expect(back.o.p).toBe(back.p);
    expect(back.p.o).toBe(back.o);
  });

  it.each<[string, () => unknown]>([
    [
      'a set holding two of its ancestors',
      () => {
        const outer: unknown[] = [];
        const inner: unknown[] = [];
        const set = new Set<unknown>([outer, inner, null]);
        outer.push(inner);
        inner.push(set);
        return outer;
      },
    ],
    [
      'a map keyed by two of its ancestors and null',
      () => {
        const root: Record<string, unknown> = {};
        const middle: unknown[] = [];
        const map = new Map<unknown, unknown>([
          [root, 1],
          [null, 2],
          [middle, 3],
        ]);
        root.middle = middle;
        middle.push(map);
        return root;
      },
    ],
    [
      // Walked (and its cut key listed) deep inside the first member, kept at the shorter path 1.
      'a shared map keyed by its ancestor, met deeper first',
      () => {
        const holder: unknown[] = [];
        const map = new Map<unknown, unknown>([
          [null, 1],
          [holder, 2],
        ]);
        holder.push(map);
        return [[holder], map];
      },
    ],
    [
      'a shared set holding its ancestor, met deeper first',
      () => {
        const holder: unknown[] = [];
        const set = new Set<unknown>([null, holder]);
        holder.push(set);
        return [[holder], set];
      },
    ],
  ])('keeps the members apart in %s', (_name, build) => {
    // Each ancestor is written as null inside the set or map; restoring must not merge them.
    expect(graphDifference(parse(stringify(build())), build())).toBeUndefined();
  });

  it('restores a set and a map that contain themselves', () => {
    const set = new Set<unknown>([1]);
    const holder = { set };
    set.add(holder);
    const map = new Map<unknown, unknown>();
    map.set('me', [map]);
    const value = { holder, map };
    expect(graphDifference(parse(stringify(value)), value)).toBeUndefined();
  });
});

describe('TypedJson round trips', () => {
  it('restores every kind, with shared references and cycles, from text', () => {
    fc.assert(
      fc.property(graphValue, (value) => {
        const difference = graphDifference(parse(stringify(value)), value);
        expect(difference).toBeUndefined();
      }),
      { numRuns: 300 },
    );
  });

  it('restores from the document object without mutating it', () => {
    fc.assert(
      fc.property(graphValue, (value) => {
        const document = serialize(value);
        const before = JSON.stringify(document);
        expect(graphDifference(deserialize(document), value)).toBeUndefined();
        expect(JSON.stringify(document)).toBe(before);
      }),
      { numRuns: 150 },
    );
  });

  it('writes a restored value to the same text', () => {
    fc.assert(
      fc.property(graphValue, (value) => {
        const text = stringify(value);
        expect(stringify(parse(text))).toBe(text);
      }),
      { numRuns: 200 },
    );
  });
});

describe('TypedJson guards on writing', () => {
  it.each<[string, () => unknown]>([
    ['__proto__', () => JSON.parse('{"ok":1,"__proto__":{"polluted":true}}')],
    ['constructor', () => ({ constructor: 'x' })],
    ['prototype', () => ({ prototype: {} })],
    ['constructor', () => [new Map([['k', { deep: { constructor: 1 } }]])]],
    ['prototype', () => new Set([{ prototype: undefined }])],
  ])('stops at a member named %s', (member, build) => {
    expect(() => serialize(build())).toThrow(
      new RegExp(`\\b${member}\\b.*prototype pollution risk`),
    );
  });

  it('allows those names as map keys and as values', () => {
    const value = { m: new Map([['constructor', '__proto__']]), list: ['prototype'] };
    expect(graphDifference(parse(stringify(value)), value)).toBeUndefined();
  });
});

describe('TypedJson guards on reading', () => {
  const doc = (meta: unknown, json: unknown = { a: { b: 1 } }) => JSON.stringify({ json, meta });

  it.each<[string, string, string]>([
    [
      'values',
      doc({ values: { '__proto__.x': ['undefined'] } }),
      '__proto__ is not allowed as a property',
    ],
    [
      'values',
      doc({ values: { 'a.prototype': ['Date'] } }),
      'prototype is not allowed as a property',
    ],
    [
      'values',
      doc({ values: { 'constructor.x': ['undefined'] } }),
      'constructor is not allowed as a property',
    ],
    [
      'nested values',
      doc({ values: { a: ['map', { 'constructor.1': ['undefined'] }] } }),
      'constructor is not allowed as a property',
    ],
    [
      '__proto__ is checked first',
      doc({ values: { 'constructor.__proto__': ['undefined'] } }),
      '__proto__ is not allowed as a property',
    ],
    [
      'prototype before constructor',
      doc({ values: { 'constructor.prototype': ['undefined'] } }),
      'prototype is not allowed as a property',
    ],
    [
      'equalities, representative',
      doc({ referentialEqualities: { 'a.__proto__': ['a.b'] } }),
      '__proto__ is not allowed as a property',
    ],
    [
      'equalities, copy',
      doc({ referentialEqualities: { a: ['constructor'] } }),
      'constructor is not allowed as a property',
    ],
    [
      'equalities, root form',
      doc({ referentialEqualities: [['a.prototype']] }),
      'prototype is not allowed as a property',
    ],
  ])('rejects a forbidden key in %s', (_where, text, message) => {
    expect(() => parse(text)).toThrow(new Error(message));
  });

  it('keeps a "__proto__" member of the JSON as a plain member', () => {
    const back = parse('{"json":{"__proto__":{"polluted":true}}}') as Record<string, unknown>;
    expect(Object.getPrototypeOf(back)).toBe(Object.prototype);
    expect(Object.hasOwn(back, '__proto__')).toBe(true);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it.each<[unknown, string | RegExp]>([
    ['Date2', 'Unknown transformation: Date2'],
    [['weird', 'x'], 'Unknown transformation: weird,x'],
    [42, 'Unknown transformation: 42'],
    [['typed-array', 'BigInt64Array'], 'Trying to deserialize unknown typed array'],
    [['typed-array', 'DataView'], 'Trying to deserialize unknown typed array'],
    [['symbol', 'sym'], 'Trying to deserialize unknown symbol'],
    [['custom', 'decimal'], 'Trying to deserialize unknown custom value'],
    [['class', 'Point'], /^Trying to deserialize unknown class/],
  ])('rejects the annotation %j', (type, message) => {
    const text = doc({ values: { v: [type] } }, { v: [1] });
    expect(() => parse(text)).toThrow(typeof message === 'string' ? new Error(message) : message);
  });

  it.each([
    ['a number', '5'],
    ['null', 'null'],
    ['an array', '[1]'],
    ['an object without json', '{"meta":{}}'],
    ['meta that is not an object', '{"json":1,"meta":"x"}'],
    ['a malformed tree', '{"json":1,"meta":{"values":"Date"}}'],
    ['a path into nothing', '{"json":{},"meta":{"values":{"a.b":["Date"]}}}'],
    ['a malformed equality map', '{"json":{},"meta":{"referentialEqualities":{"a":"b"}}}'],
    ['a set annotation on a string', '{"json":"x","meta":{"values":["set"]}}'],
    ['text that is not JSON', '{"json":'],
  ])('rejects %s', (_name, text) => {
    expect(() => parse(text)).toThrow();
  });
});
