// Writes tests/vectors/ts.json: this side's TypedJson text and a fresh seal of every named case,
// plus seals spoilt in each of the ways the other side must reject.
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fromHex, sealText, toHex } from '../../core/rpc/seal';
import { stringify } from '../../core/rpc/typedJson';
import { vectorCases } from './cases';
import { VECTOR_DIR, vectorKey, type VectorFile } from './files';

const key = vectorKey();

function flipByte(sealed: string, index: number): string {
  const bytes = fromHex(sealed);
  bytes[(index + bytes.length) % bytes.length] ^= 0x01;
  return toHex(bytes);
}

const cases = vectorCases.map(({ name, build }) => {
  const typedJson = stringify(build());
  return { name, typedJson, sealed: sealText(typedJson, key) };
});

const sample = cases.find((c) => c.name === 'a-b')!.typedJson;
const otherKey = key.map((byte) => byte ^ 0xff);
const tampered = [
  // Byte 0 lies in the digest, byte 32 is the first ciphertext byte, the last byte is the nonce's.
  { name: 'digest-byte', sealed: flipByte(sealText(sample, key), 0), error: 'Hash check failed' },
  { name: 'ciphertext-byte', sealed: flipByte(sealText(sample, key), 32), error: 'gcm' },
  { name: 'nonce-byte', sealed: flipByte(sealText(sample, key), -1), error: 'gcm' },
  { name: 'other-key', sealed: sealText(sample, otherKey), error: 'gcm' },
];

const file: VectorFile = { key: toHex(key), cases, tampered };
const target = resolve(VECTOR_DIR, 'ts.json');
writeFileSync(target, JSON.stringify(file, null, 2) + '\n');
console.log(`wrote ${cases.length} cases and ${tampered.length} tampered seals to ${target}`);
