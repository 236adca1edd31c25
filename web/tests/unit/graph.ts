import fc from 'fast-check';

// Helpers for comparing values as object graphs (shared references and cycles included) and for
// generating such values.

const TYPED_NAMES = [
  'Int8Array',
  'Uint8Array',
  'Int16Array',
  'Uint16Array',
  'Int32Array',
  'Uint32Array',
  'Float32Array',
  'Float64Array',
  'Uint8ClampedArray',
] as const;

type TypedName = (typeof TYPED_NAMES)[number];

function kindOf(value: object): string {
  if (Array.isArray(value)) return 'array';
  if (value instanceof Map) return 'map';
  if (value instanceof Set) return 'set';
  if (value instanceof Date) return 'date';
  if (value instanceof RegExp) return 'regexp';
  if (value instanceof URL) return 'url';
  if (value instanceof Error) return 'error';
  if (ArrayBuffer.isView(value)) return `typed ${value.constructor.name}`;
  const proto: unknown = Object.getPrototypeOf(value);
  if (proto === null || proto === Object.prototype) return 'object';
  return `unsupported ${value.constructor?.name}`;
}

function show(value: unknown): string {
  if (typeof value === 'bigint') return `${value}n`;
  if (Object.is(value, -0)) return '-0';
  if (typeof value === 'string') return JSON.stringify(value);
  return String(value);
}

/**
 * The first difference between two values seen as graphs, or undefined when they match: same
 * kinds, same contents (numbers compared with Object.is, so -0 and NaN count), same member order,
 * and the same sharing — every object of one corresponds to exactly one object of the other.
 */
export function graphDifference(actual: unknown, expected: unknown): string | undefined {
  const forward = new Map<object, object>();
  const backward = new Map<object, object>();

  const compare = (a: unknown, b: unknown, at: string): string | undefined => {
    const aObject = typeof a === 'object' && a !== null;
    const bObject = typeof b === 'object' && b !== null;
    if (!aObject || !bObject) {
      if (aObject !== bObject || !Object.is(a, b)) return `${at}: ${show(a)} ≠ ${show(b)}`;
      return undefined;
    }
    const mappedA = forward.get(a);
    const mappedB = backward.get(b);
    if (mappedA !== undefined || mappedB !== undefined) {
      return mappedA === b && mappedB === a ? undefined : `${at}: sharing differs`;
    }
    forward.set(a, b);
    backward.set(b, a);

    const kind = kindOf(a);
    if (kind !== kindOf(b)) return `${at}: ${kind} ≠ ${kindOf(b)}`;
    const sequence = (xs: unknown[], ys: unknown[], label: string): string | undefined => {
      if (xs.length !== ys.length) return `${at}: ${label} ${xs.length} ≠ ${ys.length}`;
      for (let i = 0; i < xs.length; i++) {
        const difference = compare(xs[i], ys[i], `${at}[${i}]`);
        if (difference) return difference;
      }
      return undefined;
    };
    switch (kind) {
      case 'date':
        return compare((a as Date).getTime(), (b as Date).getTime(), `${at}.time`);
      case 'regexp':
        return compare(String(a), String(b), `${at}.regexp`);
      case 'url':
        return compare((a as URL).href, (b as URL).href, `${at}.href`);
      case 'error':
        return (
          compare((a as Error).name, (b as Error).name, `${at}.name`) ??
          compare((a as Error).message, (b as Error).message, `${at}.message`)
        );
      case 'array': {
        const xs = a as unknown[];
        const ys = b as unknown[];
        for (let i = 0; i < xs.length; i++) {
          if (i in xs !== i in ys) return `${at}[${i}]: hole on one side only`;
        }
        return sequence(xs, ys, 'length');
      }
      case 'map':
        return sequence(
          [...(a as Map<unknown, unknown>)].flat(),
          [...(b as Map<unknown, unknown>)].flat(),
          'entries×2',
        );
      case 'set':
        return sequence([...(a as Set<unknown>)], [...(b as Set<unknown>)], 'size');
      case 'object': {
        const keysA = Object.keys(a);
        const keysB = Object.keys(b);
        if (keysA.join('\u0000') !== keysB.join('\u0000')) {
          return `${at}: keys ${JSON.stringify(keysA)} ≠ ${JSON.stringify(keysB)}`;
        }
        for (const key of keysA) {
          const difference = compare(
            (a as Record<string, unknown>)[key],
            (b as Record<string, unknown>)[key],
            `${at}.${key}`,
          );
          if (difference) return difference;
        }
        return undefined;
      }
      default:
        if (kind.startsWith('typed ')) {
          return sequence([...(a as Uint8Array)], [...(b as Uint8Array)], 'length');
        }
        return `${at}: cannot compare ${kind}`;
    }
  };
  return compare(actual, expected, '$');
}

// ---------------------------------------------------------------------------------------------
// Generated values. A description is generated first and built afresh on every use, so shrinking
// never sees objects that an earlier run linked up.

type Shape =
  | { t: 'leaf'; v: unknown }
  | { t: 'date'; ms: number }
  | { t: 'regexp'; source: string; flags: string }
  | { t: 'url'; href: string }
  | { t: 'error'; name: string; message: string }
  | { t: 'typed'; name: TypedName; values: number[] }
  | { t: 'object'; entries: [string, Shape][] }
  | { t: 'array'; items: Shape[] }
  | { t: 'map'; entries: [Shape, Shape][] }
  | { t: 'set'; items: Shape[] };

const FORBIDDEN = new Set(['__proto__', 'constructor', 'prototype']);

/**
 * Member names. Dots are left out: a member that is itself transformed is listed under its
 * unescaped name, so a dotted name there cannot be told from a path (covered by explicit cases).
 * A name ending in a backslash would run into the escape of the following dot.
 */
export const memberName = fc
  .string({ maxLength: 5 })
  .filter((k) => !FORBIDDEN.has(k) && !k.includes('.') && !k.endsWith('\\'));

function canParseUrl(text: string): boolean {
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}

const leafShape: fc.Arbitrary<Shape> = fc.oneof(
  fc
    .oneof(
      fc.constant(undefined),
      fc.constant(null),
      fc.boolean(),
      fc.double(),
      fc.integer(),
      fc.constantFrom(NaN, Infinity, -Infinity, -0),
      fc.string({ unit: 'binary', maxLength: 8 }),
      fc.bigInt(),
    )
    .map((v): Shape => ({ t: 'leaf', v })),
  fc
    .date({ noInvalidDate: true, min: new Date(-8.64e15), max: new Date(8.64e15) })
    .map((d): Shape => ({ t: 'date', ms: d.getTime() })),
  fc
    .tuple(
      fc.constantFrom('', 'a.b', 'x\\/y', '[/]+', '^\\d{2,}$', '(?:é|😀)', 'a/b/c'),
      fc.subarray(['g', 'i', 'm', 's', 'u', 'y']),
    )
    .map(([source, flags]): Shape => ({ t: 'regexp', source, flags: flags.join('') })),
  fc
    .webUrl({ withQueryParameters: true, withFragments: true })
    .filter(canParseUrl)
    .map((href): Shape => ({ t: 'url', href })),
  fc
    .tuple(
      fc.constantFrom('Error', 'TypeError', 'RangeError', 'QuotaError'),
      fc.string({ maxLength: 8 }),
    )
    .map(([name, message]): Shape => ({ t: 'error', name, message })),
  fc
    .tuple(
      fc.constantFrom(...TYPED_NAMES),
      // Quarters are exact in every float type and never -0; the JSON form cannot carry NaN,
      // infinities or -0 inside a typed array.
      fc.array(
        fc.integer({ min: -600, max: 600 }).map((n) => (n === 0 ? 0 : n / 4)),
        { maxLength: 5 },
      ),
    )
    .map(([name, values]): Shape => ({ t: 'typed', name, values })),
);

const { shape: treeShape } = fc.letrec<{ shape: Shape }>((tie) => ({
  shape: fc.oneof(
    { depthSize: 'small', withCrossShrink: true },
    leafShape,
    fc
      .uniqueArray(fc.tuple(memberName, tie('shape')), { selector: (e) => e[0], maxLength: 4 })
      .map((entries): Shape => ({ t: 'object', entries })),
    fc.array(tie('shape'), { maxLength: 4 }).map((items): Shape => ({ t: 'array', items })),
    fc
      .array(fc.tuple(tie('shape'), tie('shape')), { maxLength: 3 })
      .map((entries): Shape => ({ t: 'map', entries })),
    fc.array(tie('shape'), { maxLength: 3 }).map((items): Shape => ({ t: 'set', items })),
  ),
}));

const TYPED_CONSTRUCTORS: Record<TypedName, new (values: number[]) => ArrayBufferView> = {
  Int8Array,
  Uint8Array,
  Int16Array,
  Uint16Array,
  Int32Array,
  Uint32Array,
  Float32Array,
  Float64Array,
  Uint8ClampedArray,
};

const ERRORS: Record<string, ErrorConstructor> = { TypeError, RangeError };

function build(shape: Shape): unknown {
  switch (shape.t) {
    case 'leaf':
      return shape.v;
    case 'date':
      return new Date(shape.ms);
    case 'regexp':
      return new RegExp(shape.source, shape.flags);
    case 'url':
      return new URL(shape.href);
    case 'error': {
      const error = new (ERRORS[shape.name] ?? Error)(shape.message);
      error.name = shape.name;
      return error;
    }
    case 'typed':
      return new TYPED_CONSTRUCTORS[shape.name](shape.values);
    case 'object':
      return Object.fromEntries(shape.entries.map(([k, v]) => [k, build(v)]));
    case 'array':
      return shape.items.map(build);
    case 'map':
      return new Map(shape.entries.map(([k, v]) => [build(k), build(v)]));
    case 'set':
      return new Set(shape.items.map(build));
  }
}

/**
 * Adds references to an already built value: each link makes one plain object or array (the
 * holder) point at one object of the graph (the target). A target that encloses its holder makes
 * a cycle, any other target a shared reference. A cycle may run through set members and map
 * keys as well, when the holder sits inside one of them.
 */
function link(root: unknown, links: [number, number][]): unknown {
  const holders: (unknown[] | Record<string, unknown>)[] = [];
  const targets: object[] = [];
  const seen = new Set<object>();
  const visit = (value: unknown) => {
    if (typeof value !== 'object' || value === null || seen.has(value)) return;
    seen.add(value);
    targets.push(value);
    if (Array.isArray(value)) {
      holders.push(value);
      value.forEach(visit);
    } else if (value instanceof Map) {
      for (const [k, v] of value) {
        visit(k);
        visit(v);
      }
    } else if (value instanceof Set) {
      value.forEach(visit);
    } else if (kindOf(value) === 'object') {
      holders.push(value as Record<string, unknown>);
      Object.values(value).forEach(visit);
    }
  };
  visit(root);
  if (holders.length === 0) return root;
  links.forEach(([from, to], n) => {
    const holder = holders[from % holders.length];
    const target = targets[to % targets.length];
    if (Array.isArray(holder)) holder.push(target);
    else holder[`ref${n}`] = target;
  });
  return root;
}

/** Values of every kind TypedJson carries, nested, with shared references and cycles. */
export const graphValue: fc.Arbitrary<unknown> = fc
  .tuple(treeShape, fc.array(fc.tuple(fc.nat(), fc.nat()), { maxLength: 5 }))
  .map(([shape, links]) => link(build(shape), links));

/** The same, without added links: plain trees. */
export const treeValue: fc.Arbitrary<unknown> = treeShape.map(build);
