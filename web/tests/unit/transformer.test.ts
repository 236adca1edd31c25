import fc from 'fast-check';
import { describe, expect, it, vi } from 'vitest';
import { fromHex, openText, sealText } from '../../core/rpc/seal';
import { SealedTransformer, type SealKeySource } from '../../core/rpc/transformer';
import { serialize, stringify } from '../../core/rpc/typedJson';
import { graphDifference, graphValue } from './graph';

const HEX_KEY = '366cb921c6afabb497064d287f72b4e184e73eca2f99dde60e4b8bb661ea86a3';
const KEY = fromHex(HEX_KEY);

const keyForms: [string, () => SealKeySource][] = [
  ['hexadecimal text', () => HEX_KEY],
  ['upper-case hexadecimal text', () => HEX_KEY.toUpperCase()],
  ['bytes', () => KEY.slice()],
  ['a function returning the bytes', () => () => KEY.slice()],
];

function selfCycle() {
  const o: Record<string, unknown> = { name: 'loop' };
  o.self = o;
  return o;
}

const edgeValues: [string, () => unknown][] = [
  ['undefined', () => undefined],
  ['a undefined and b the epoch', () => ({ a: undefined, b: new Date(0) })],
  ['a map keyed by a date', () => new Map([[new Date(0), 'epoch']])],
  [
    'one object under x and under y.z',
    () => {
      const s = { n: 1 };
      return { x: s, y: { z: s } };
    },
  ],
  ['an object that contains itself', selfCycle],
];

describe('SealedTransformer with a key', () => {
  it.each(keyForms)('seals with the key given as %s', (_name, key) => {
    const transformer = new SealedTransformer(key());
    const sealed = transformer.serialize(1);
    expect(sealed).toMatch(/^[0-9a-f]{228}$/);
    // The seal is the one the key opens, whatever form the key was given in.
    expect(openText(sealed, KEY)).toBe('{"json":1}');
    expect(transformer.deserialize(sealText('{"json":1}', KEY))).toBe(1);
  });

  it.each(edgeValues)('round-trips %s', (_name, build) => {
    const transformer = new SealedTransformer(HEX_KEY);
    expect(graphDifference(transformer.deserialize(transformer.serialize(build())), build())).toBe(
      undefined,
    );
  });

  it('round-trips values of every kind with shared references and cycles', () => {
    const transformer = new SealedTransformer(KEY);
    fc.assert(
      fc.property(graphValue, (value) => {
        const back = transformer.deserialize(transformer.serialize(value));
        expect(graphDifference(back, value)).toBeUndefined();
      }),
      { numRuns: 100 },
    );
  });

  it('gives different strings for one value', () => {
    const transformer = new SealedTransformer(HEX_KEY);
    const value = { when: new Date(0) };
    const [a, b] = [transformer.serialize(value), transformer.serialize(value)];
    expect(a).not.toBe(b);
    expect(graphDifference(transformer.deserialize(a), value)).toBeUndefined();
    expect(graphDifference(transformer.deserialize(b), value)).toBeUndefined();
  });

  it('does not open a seal made under another key', () => {
    const other = new SealedTransformer('00'.repeat(32));
    const transformer = new SealedTransformer(HEX_KEY);
    expect(() => transformer.deserialize(other.serialize(1))).toThrow(/^gcm:/);
  });

  it.each<[string, unknown]>([
    ['the bare document', { json: 1 }],
    ['a number', 1],
    ['undefined', undefined],
    ['plain TypedJson text', '{"json":1}'],
  ])('rejects %s where a seal is expected', (_name, payload) => {
    expect(() => new SealedTransformer(HEX_KEY).deserialize(payload)).toThrow();
  });

  it('asks a key function on every use', () => {
    const key = vi.fn(() => KEY);
    const transformer = new SealedTransformer(key);
    expect(key).not.toHaveBeenCalled();
    transformer.deserialize(transformer.serialize('x'));
    expect(key).toHaveBeenCalledTimes(2);
  });

  it('keeps its own copy of key bytes', () => {
    const bytes = KEY.slice();
    const transformer = new SealedTransformer(bytes);
    bytes.fill(0);
    expect(openText(transformer.serialize(1), KEY)).toBe('{"json":1}');
  });

  it.each<[string, SealKeySource]>([
    ['empty text', ''],
    ['63 digits', HEX_KEY.slice(1)],
    ['65 digits', HEX_KEY + '0'],
    ['a non-hexadecimal digit', 'g' + HEX_KEY.slice(1)],
    ['31 bytes', new Uint8Array(31)],
    ['33 bytes', new Uint8Array(33)],
  ])('rejects a key of %s when constructed', (_name, key) => {
    expect(() => new SealedTransformer(key)).toThrow(/sealing key/);
  });

  it('rejects a key function that returns the wrong length when used', () => {
    const transformer = new SealedTransformer(() => new Uint8Array(16));
    expect(() => transformer.serialize(1)).toThrow(/sealing key must be 32 bytes/);
  });
});

describe('SealedTransformer without a key', () => {
  it.each(edgeValues)('hands over the document itself for %s', (_name, build) => {
    const transformer = new SealedTransformer();
    const document = transformer.serialize(build());
    expect(typeof document).toBe('object');
    expect(JSON.stringify(document)).toBe(stringify(build()));
    expect(document).toStrictEqual(serialize(build()));
    expect(graphDifference(transformer.deserialize(document), build())).toBeUndefined();
  });

  it('reads the document after it travelled as JSON', () => {
    const transformer = new SealedTransformer();
    fc.assert(
      fc.property(graphValue, (value) => {
        const travelled: unknown = JSON.parse(JSON.stringify(transformer.serialize(value)));
        expect(graphDifference(transformer.deserialize(travelled), value)).toBeUndefined();
      }),
      { numRuns: 100 },
    );
  });

  it('does not take a sealed string', () => {
    const sealed = new SealedTransformer(HEX_KEY).serialize(1);
    expect(() => new SealedTransformer().deserialize(sealed)).toThrow('Not a TypedJson document');
  });
});
