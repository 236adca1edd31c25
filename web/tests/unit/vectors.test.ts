import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { openText, toHex } from '../../core/rpc/seal';
import { parse, stringify } from '../../core/rpc/typedJson';
import { vectorCases } from '../vectors/cases';
import { readVectorFile, VECTOR_DIR, vectorKey, type VectorFile } from '../vectors/files';
import { graphDifference } from './graph';

const key = vectorKey();
const caseNames = vectorCases.map((c) => c.name);
const buildCase = (name: string) => vectorCases.find((c) => c.name === name)!.build();

/** Opening failures as the vector files name them: "gcm" stands for any failure of the tag. */
function expectRejected(sealed: string, error: string) {
  const expected = error === 'gcm' ? /^gcm:/ : new Error(error);
  expect(() => openText(sealed, key)).toThrow(expected);
}

function checkFile(file: VectorFile) {
  it('uses the shared test key and lists every named case once, in order', () => {
    expect(file.key).toBe(toHex(key));
    expect(file.cases.map((c) => c.name)).toStrictEqual(caseNames);
  });

  it('lists seals spoilt in the digest, the ciphertext, the nonce and by another key', () => {
    expect(file.tampered.map((t) => t.error).sort()).toStrictEqual(
      ['Hash check failed', 'gcm', 'gcm', 'gcm'].sort(),
    );
  });

  describe.each(file.cases)('case $name', ({ name, typedJson, sealed }) => {
    it('is exactly the text this side writes', () => {
      expect(stringify(buildCase(name))).toBe(typedJson);
    });

    it('opens to exactly that text, which reads back as the same graph', () => {
      expect(openText(sealed, key)).toBe(typedJson);
      expect(graphDifference(parse(typedJson), buildCase(name))).toBeUndefined();
    });
  });

  it.each(file.tampered)('rejects the tampered seal $name ($error)', ({ sealed, error }) => {
    expectRejected(sealed, error);
  });
}

/** A vector file that must be there: both are committed, and a missing one is a failure. */
function requiredVectorFile(name: string): VectorFile {
  const path = resolve(VECTOR_DIR, name);
  if (!existsSync(path)) {
    throw new Error(`${path} is missing: run ./lumora vectors to write both vector files`);
  }
  return readVectorFile(name);
}

describe('vectors written by this side (ts.json)', () => {
  checkFile(requiredVectorFile('ts.json'));
});

describe('vectors written by the service (cpp.json)', () => {
  checkFile(requiredVectorFile('cpp.json'));
});
