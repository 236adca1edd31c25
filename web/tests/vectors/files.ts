import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { fromHex } from '../../core/rpc/seal';

/** tests/vectors at the top of the repository, found from this file's own location. */
export const VECTOR_DIR = resolve(
  dirname(fileURLToPath(import.meta.url)),
  '../../../tests/vectors',
);

export interface VectorFile {
  key: string;
  cases: { name: string; typedJson: string; sealed: string }[];
  tampered: { name: string; sealed: string; error: string }[];
}

export function vectorKey(): Uint8Array {
  return fromHex(readFileSync(resolve(VECTOR_DIR, 'test-key.txt'), 'utf8').trim());
}

export function readVectorFile(name: string): VectorFile {
  return JSON.parse(readFileSync(resolve(VECTOR_DIR, name), 'utf8')) as VectorFile;
}
