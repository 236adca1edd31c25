import { gcm } from '@noble/ciphers/aes.js';
import { sha256 } from '@noble/hashes/sha2.js';
import fc from 'fast-check';
import { describe, expect, it, vi } from 'vitest';
import { fromHex, openPayload, openText, sealPayload, sealText, toHex } from '../../core/rpc/seal';
import { graphDifference, graphValue } from './graph';

const KEY = fromHex('366cb921c6afabb497064d287f72b4e184e73eca2f99dde60e4b8bb661ea86a3');
const OTHER_KEY = KEY.map((byte) => byte ^ 0x5a);
const utf8 = (text: string) => new TextEncoder().encode(text);

/** The sealed string with byte `index` xor-ed with `mask`. */
function tamper(sealed: string, index: number, mask: number): string {
  const bytes = fromHex(sealed);
  bytes[index] ^= mask;
  return toHex(bytes);
}

describe('AES-256-GCM with a long IV', () => {
  // A published test vector with a 60-byte IV: the pre-counter block comes from GHASH over the
  // IV, the same derivation a 24-byte nonce takes.
  const key = fromHex('feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308');
  const iv = fromHex(
    '9313225df88406e555909c5aff5269aa6a7a9538534f7da1e4c303d2a318a728' +
      'c3c0c95156809539fcf0e2429a6b525416aedbf5a0de6a57a637b39b',
  );
  const plaintext = fromHex(
    'd9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72' +
      '1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39',
  );
  const aad = fromHex('feedfacedeadbeeffeedfacedeadbeefabaddad2');
  const expected =
    '5a8def2f0c9e53f1f75d7853659e2a20eeb2b22aafde6419a058ab4f6f746bf4' +
    '0fc0c3b780f244452da3ebf1c5d82cdea2418997200ef82e44ae7e3f' +
    'a44a8266ee1c8eb0c8b5d4cf5ae9f19a';

  it('encrypts to the published ciphertext and tag', () => {
    expect(toHex(gcm(key, iv, aad).encrypt(plaintext))).toBe(expected);
  });

  it('decrypts the published ciphertext and tag', () => {
    expect(toHex(gcm(key, iv, aad).decrypt(fromHex(expected)))).toBe(toHex(plaintext));
  });
});

describe('hexadecimal', () => {
  it('writes lowercase and reads either case', () => {
    fc.assert(
      fc.property(fc.uint8Array({ maxLength: 40 }), (bytes) => {
        const text = toHex(bytes);
        expect(text).toMatch(/^([0-9a-f]{2})*$/);
        expect(text).toHaveLength(2 * bytes.length);
        expect(fromHex(text)).toStrictEqual(bytes);
        expect(fromHex(text.toUpperCase())).toStrictEqual(bytes);
      }),
    );
  });

  it.each([
    [0, '00'],
    [9, '09'],
    [10, '0a'],
    [255, 'ff'],
    [171, 'ab'],
  ])('byte %i is %s', (byte, text) => {
    expect(toHex(Uint8Array.of(byte))).toBe(text);
    expect(fromHex(text.toUpperCase())).toStrictEqual(Uint8Array.of(byte));
  });

  it.each<[string, unknown, string]>([
    ['a number', 1234, 'Expected hexadecimal text'],
    ['null', null, 'Expected hexadecimal text'],
    ['bytes', Uint8Array.of(1, 2), 'Expected hexadecimal text'],
    ['an odd length', 'abc', 'Hexadecimal text has an odd length'],
    ['a letter beyond f', '0g', 'Invalid hexadecimal digit'],
    ['a space', 'a ', 'Invalid hexadecimal digit'],
    ['a 0x prefix', '0xff', 'Invalid hexadecimal digit'],
    ['a sign', '+1', 'Invalid hexadecimal digit'],
    ['a full-width digit', 'a１', 'Invalid hexadecimal digit'],
    ['a character whose low byte is a digit', '\u01300', 'Invalid hexadecimal digit'],
    ['a lone surrogate', '\ud800a', 'Invalid hexadecimal digit'],
  ])('rejects %s', (_name, input, message) => {
    expect(() => fromHex(input)).toThrow(new Error(message));
    expect(() => openText(input, KEY)).toThrow(new Error(message));
  });

  it('gives every read its own bytes, untouched by later reads and seals', () => {
    const first = fromHex('0102');
    const sealed = sealText('{"json":1}', KEY);
    const bytes = fromHex(sealed);
    fromHex('ffff');
    openText(sealed, KEY);
    toHex(Uint8Array.of(9, 9, 9));
    expect(first).toStrictEqual(Uint8Array.of(1, 2));
    expect(toHex(bytes)).toBe(sealed);
  });

  it('reads and writes text of several megabytes', () => {
    const bytes = new Uint8Array(2_200_000).map((_, i) => (i * 31) & 255);
    const text = toHex(bytes);
    expect(text).toHaveLength(4_400_000);
    expect(text.slice(0, 10)).toBe('001f3e5d7c');
    expect(toHex(fromHex(text))).toBe(text);
    expect(toHex(fromHex(text.toUpperCase()))).toBe(text);
  });
});

describe('seal layout', () => {
  it('seals the number 1 into 228 lowercase hexadecimal characters', () => {
    const sealed = sealPayload(1, KEY);
    expect(sealed).toMatch(/^[0-9a-f]{228}$/);
  });

  it('is digest ‖ GCM(prefix ‖ text ‖ suffix) with tag ‖ nonce', () => {
    const text = '{"json":"万特利"}';
    const bytes = utf8(text);
    const sealed = fromHex(sealText(text, KEY));
    expect(sealed).toHaveLength(bytes.length + 104);

    const digest = sealed.subarray(0, 32);
    const nonce = sealed.subarray(sealed.length - 24);
    const ciphertext = sealed.subarray(32, sealed.length - 24);
    expect(toHex(digest)).toBe(toHex(sha256(bytes)));
    expect(ciphertext).toHaveLength(16 + bytes.length + 16 + 16);

    const plaintext = gcm(KEY, nonce).decrypt(ciphertext);
    expect(toHex(plaintext.subarray(16, 16 + bytes.length))).toBe(toHex(bytes));
  });

  it('has 2 × (n + 104) characters for a text of n UTF-8 bytes', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme', maxLength: 40 }), (text) => {
        expect(sealText(text, KEY)).toHaveLength(2 * (utf8(text).length + 104));
      }),
      { numRuns: 50 },
    );
  });

  it('draws a fresh nonce, prefix and suffix for every seal', () => {
    const [a, b] = [sealText('{"json":1}', KEY), sealText('{"json":1}', KEY)];
    expect(a).not.toBe(b);
    const parts = (sealed: string) => {
      const bytes = fromHex(sealed);
      const nonce = bytes.subarray(bytes.length - 24);
      const plaintext = gcm(KEY, nonce).decrypt(bytes.subarray(32, bytes.length - 24));
      return {
        digest: toHex(bytes.subarray(0, 32)),
        nonce: toHex(nonce),
        prefix: toHex(plaintext.subarray(0, 16)),
        suffix: toHex(plaintext.subarray(plaintext.length - 16)),
      };
    };
    const [pa, pb] = [parts(a), parts(b)];
    expect(pa.digest).toBe(pb.digest);
    expect(pa.nonce).not.toBe(pb.nonce);
    expect(pa.prefix).not.toBe(pb.prefix);
    expect(pa.suffix).not.toBe(pb.suffix);
  });

  it.each([
    ['no crypto object', undefined],
    ['a crypto object without getRandomValues', {}],
  ])('fails without a random source: %s', (_name, crypto) => {
    vi.stubGlobal('crypto', crypto);
    expect(() => sealPayload(1, KEY)).toThrow(new Error('crypto.getRandomValues must be defined'));
  });

  it.each([
    ['31 bytes', new Uint8Array(31)],
    ['33 bytes', new Uint8Array(33)],
    ['an empty key', new Uint8Array(0)],
  ])('rejects a key of %s', (_name, key) => {
    expect(() => sealText('{"json":1}', key)).toThrow(/32 bytes/);
    expect(() => openText(sealText('{"json":1}', KEY), key)).toThrow(/32 bytes/);
  });
});

describe('opening', () => {
  it('opens two seals of one value to that value', () => {
    const value = { a: undefined, b: new Date(0) };
    const [a, b] = [sealPayload(value, KEY), sealPayload(value, KEY)];
    expect(a).not.toBe(b);
    expect(graphDifference(openPayload(a, KEY), value)).toBeUndefined();
    expect(graphDifference(openPayload(b, KEY), value)).toBeUndefined();
  });

  it('gives back exactly the sealed text', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme', maxLength: 60 }), (text) => {
        expect(openText(sealText(text, KEY), KEY)).toBe(text);
      }),
      { numRuns: 50 },
    );
  });

  it('round-trips values of every kind with shared references and cycles', () => {
    fc.assert(
      fc.property(graphValue, (value) => {
        expect(graphDifference(openPayload(sealPayload(value, KEY), KEY), value)).toBeUndefined();
      }),
      { numRuns: 100 },
    );
  });

  it.each([
    ['upper case', (s: string) => s.toUpperCase()],
    ['mixed case', (s: string) => s.replace(/[a-f](.)/g, (m) => m[0].toUpperCase() + m[1])],
  ])('accepts %s hexadecimal', (_name, recase) => {
    const sealed = sealPayload({ n: 12345678901234567890n }, KEY);
    expect(recase(sealed)).not.toBe(sealed);
    expect(openPayload(recase(sealed), KEY)).toStrictEqual({ n: 12345678901234567890n });
  });

  it('opens a text of several megabytes sealed between small ones', () => {
    const large = JSON.stringify({ json: '万'.repeat(100) + 'x'.repeat(2_200_000) });
    const small = '{"json":"万特利"}';
    const sealedSmall = sealText(small, KEY);
    const sealedLarge = sealText(large, KEY);
    expect(sealedLarge).toHaveLength(2 * (utf8(large).length + 104));
    expect(openText(sealedLarge, KEY)).toBe(large);
    expect(openText(sealedSmall, KEY)).toBe(small);
    expect(openText(sealText(small, KEY), KEY)).toBe(small);
  });

  it('fails the tag under another key', () => {
    expect(() => openPayload(sealPayload(1, OTHER_KEY), KEY)).toThrow(/^gcm:/);
  });

  it('fails on every changed byte: the digest by the hash check, the rest by the tag', () => {
    const sealed = sealPayload(1, KEY);
    const length = sealed.length / 2;
    for (let index = 0; index < length; index++) {
      const expected = index < 32 ? /^Hash check failed$/ : /^gcm: tag check failed$/;
      expect(() => openText(tamper(sealed, index, 0x01), KEY), `byte ${index}`).toThrow(expected);
    }
  });

  it('fails on any change of any byte', () => {
    const sealed = sealPayload({ x: [1, 'two'] }, KEY);
    fc.assert(
      fc.property(
        fc.nat({ max: sealed.length / 2 - 1 }),
        fc.integer({ min: 1, max: 255 }),
        (index, mask) => {
          const expected = index < 32 ? 'Hash check failed' : 'gcm: tag check failed';
          expect(() => openPayload(tamper(sealed, index, mask), KEY)).toThrow(new Error(expected));
        },
      ),
      { numRuns: 200 },
    );
  });

  it.each<[string, (sealed: string) => string, RegExp]>([
    ['empty text', () => '', /too short/],
    [
      'only a digest and a nonce',
      (s) => s.slice(0, 64) + s.slice(-48),
      /^gcm: .*shorter than the tag/,
    ],
    [
      'a ciphertext one byte shorter than the tag',
      (s) => s.slice(0, 64 + 30) + s.slice(-48),
      /^gcm: .*shorter than the tag/,
    ],
    ['a dropped last byte', (s) => s.slice(0, -2), /^gcm:/],
    ['a dropped ciphertext byte', (s) => s.slice(0, 64) + s.slice(66), /^gcm:/],
    ['an appended byte', (s) => s + '00', /^gcm:/],
  ])('fails on %s', (_name, cut, message) => {
    expect(() => openText(cut(sealText('{"json":1}', KEY)), KEY)).toThrow(message);
  });

  it('fails after a good seal when the text is not TypedJson', () => {
    const sealed = sealText('not json', KEY);
    expect(openText(sealed, KEY)).toBe('not json');
    expect(() => openPayload(sealed, KEY)).toThrow(SyntaxError);
    expect(() => openPayload(sealText('[1]', KEY), KEY)).toThrow('Not a TypedJson document');
  });
});
