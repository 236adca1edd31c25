import { gcm } from '@noble/ciphers/aes.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { parse, stringify } from './typedJson';

// A sealed payload, before hexadecimal encoding:
//   SHA-256 of the text (32) ‖ AES-256-GCM of prefix(16) ‖ text ‖ suffix(16), tag(16) ‖ nonce(24)
// The random prefix and suffix make equal texts encrypt differently even apart from the nonce;
// the digest is checked after decryption, so a changed digest byte fails as a hash mismatch
// while every other changed byte fails the tag.

export const KEY_BYTES = 32;
const DIGEST_BYTES = 32;
const NONCE_BYTES = 24;
const PAD_BYTES = 16;
const TAG_BYTES = 16;

// ---------------------------------------------------------------------------------------------
// Hexadecimal
//
// Whole catalogues travel as hexadecimal, so both directions work on byte buffers rather than on
// one character at a time: digits are written as ASCII codes and turned into a string by one
// native decode, and read back by copying the text out as ASCII and looking up two digits at once.

const HEX_DIGITS = '0123456789abcdef';

// Both tables treat two ASCII codes as one 16-bit unit read through a Uint16Array, whose byte
// order is the platform's.
const LITTLE_ENDIAN = new Uint8Array(Uint16Array.of(1).buffer)[0] === 1;
const digitPair = (first: number, second: number) =>
  LITTLE_ENDIAN ? first | (second << 8) : (first << 8) | second;

/** Byte → its two lowercase digits. */
const HEX_PAIRS = new Uint16Array(256);
for (let byte = 0; byte < 256; byte++) {
  HEX_PAIRS[byte] = digitPair(HEX_DIGITS.charCodeAt(byte >> 4), HEX_DIGITS.charCodeAt(byte & 15));
}

/** Two digit codes, either case → the byte they write, or -1 when either is not a digit. */
const PAIR_VALUES = new Int16Array(65536).fill(-1);
{
  const digits = HEX_DIGITS + HEX_DIGITS.slice(10).toUpperCase();
  for (const high of digits) {
    for (const low of digits) {
      PAIR_VALUES[digitPair(high.charCodeAt(0), low.charCodeAt(0))] =
        (parseInt(high, 16) << 4) | parseInt(low, 16);
    }
  }
}

// The digits are plain ASCII, which every single-byte decoder maps one to one.
const asciiDecoder = new TextDecoder('latin1');
const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder('utf-8', { fatal: true });

// Working buffers, kept from call to call: a fresh buffer of a payload's size costs more to obtain
// than to fill. One holds hexadecimal text and the bytes decoded from it (the sealed form, nothing
// secret); the other the plaintext being sealed, which is wiped as soon as it is encrypted. Only
// buffers up to this size are kept, so one outsized payload does not pin its memory for good.
const MAX_KEPT_BYTES = 4 << 20;
let hexScratch = new Uint8Array(0);
let plainScratch = new Uint8Array(0);

function hexBuffer(length: number): Uint8Array {
  if (length > MAX_KEPT_BYTES) return new Uint8Array(length);
  if (hexScratch.length < length) {
    hexScratch = new Uint8Array(Math.min(MAX_KEPT_BYTES, Math.max(length, 2 * hexScratch.length)));
  }
  return hexScratch;
}

function plainBuffer(length: number): Uint8Array {
  if (length > MAX_KEPT_BYTES) return new Uint8Array(length);
  if (plainScratch.length < length) {
    plainScratch = new Uint8Array(
      Math.min(MAX_KEPT_BYTES, Math.max(length, 2 * plainScratch.length)),
    );
  }
  return plainScratch;
}

/** The hexadecimal text of byte strings laid end to end. */
function hexOf(parts: readonly Uint8Array[]): string {
  let count = 0;
  for (const part of parts) count += part.length;
  const buffer = hexBuffer(2 * count);
  const pairs = new Uint16Array(buffer.buffer, 0, count);
  let at = 0;
  for (const part of parts) {
    for (let i = 0; i < part.length; i++) pairs[at + i] = HEX_PAIRS[part[i]];
    at += part.length;
  }
  return asciiDecoder.decode(buffer.subarray(0, 2 * count));
}

/** Lowercase hexadecimal, two digits per byte. */
export function toHex(bytes: Uint8Array): string {
  return hexOf([bytes]);
}

/**
 * The bytes of hexadecimal text, in a working buffer that stays valid until the next call (the
 * caller copies what it keeps).
 */
function readHex(text: unknown): Uint8Array {
  if (typeof text !== 'string') throw new Error('Expected hexadecimal text');
  if (text.length % 2 !== 0) throw new Error('Hexadecimal text has an odd length');
  const length = text.length / 2;
  const buffer = hexBuffer(text.length);
  // Text that is all ASCII copies out one byte per character; anything else cannot be digits.
  const { read, written } = utf8Encoder.encodeInto(text, buffer);
  if (read !== text.length || written !== text.length) throw new Error('Invalid hexadecimal digit');
  // Decoded in place: byte i lands on a digit of byte i / 2 (rounded down), read by then.
  const pairs = new Uint16Array(buffer.buffer, 0, length);
  // One test after the loop: a non-digit looks up -1, which sets the sign bit of `invalid`.
  let invalid = 0;
  for (let i = 0; i < length; i++) {
    const value = PAIR_VALUES[pairs[i]];
    invalid |= value;
    buffer[i] = value;
  }
  if (invalid < 0) throw new Error('Invalid hexadecimal digit');
  return buffer.subarray(0, length);
}

/** Reads hexadecimal text in either letter case. */
export function fromHex(text: unknown): Uint8Array {
  return readHex(text).slice();
}

// ---------------------------------------------------------------------------------------------
// Sealing

function randomSource(): Crypto {
  const source = globalThis.crypto as Crypto | undefined;
  if (typeof source?.getRandomValues !== 'function') {
    throw new Error('crypto.getRandomValues must be defined');
  }
  return source;
}

function checkKey(key: Uint8Array): void {
  if (!(key instanceof Uint8Array) || key.length !== KEY_BYTES) {
    throw new Error(`The sealing key must be ${KEY_BYTES} bytes`);
  }
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let difference = 0;
  for (let i = 0; i < a.length; i++) difference |= a[i] ^ b[i];
  return difference === 0;
}

/** Room for prefix ‖ UTF-8 text ‖ suffix, with the text in place (the caller fills the rest). */
function plaintextOf(text: string): Uint8Array {
  // Every UTF-16 unit takes at most three UTF-8 bytes, so with that much room the text is encoded
  // straight into its place before its length is known.
  const most = PAD_BYTES + 3 * text.length + PAD_BYTES;
  if (most <= MAX_KEPT_BYTES) {
    const room = plainBuffer(most);
    const { written } = utf8Encoder.encodeInto(text, room.subarray(PAD_BYTES));
    return room.subarray(0, PAD_BYTES + written + PAD_BYTES);
  }
  // Too large to keep a buffer for: the exact size, then.
  const bytes = utf8Encoder.encode(text);
  const plaintext = new Uint8Array(PAD_BYTES + bytes.length + PAD_BYTES);
  plaintext.set(bytes, PAD_BYTES);
  return plaintext;
}

/** Seals text (already TypedJson) under a 32-byte key. */
export function sealText(text: string, key: Uint8Array): string {
  checkKey(key);
  const plaintext = plaintextOf(text);
  const end = plaintext.length - PAD_BYTES;
  try {
    // Nonce, prefix and suffix come from one draw: each call to the random source has a fixed
    // cost that shows on small payloads.
    const random = randomSource().getRandomValues(new Uint8Array(NONCE_BYTES + 2 * PAD_BYTES));
    const nonce = random.subarray(0, NONCE_BYTES);
    plaintext.set(random.subarray(NONCE_BYTES, NONCE_BYTES + PAD_BYTES), 0);
    plaintext.set(random.subarray(NONCE_BYTES + PAD_BYTES), end);
    const digest = sha256(plaintext.subarray(PAD_BYTES, end));
    const ciphertext = gcm(key, nonce).encrypt(plaintext);
    // Written as digits part by part, without assembling the bytes first.
    return hexOf([digest, ciphertext, nonce]);
  } finally {
    // The working buffer outlives the call; the text it held does not stay in it.
    plaintext.fill(0);
  }
}

/** Opens a sealed string back to the exact text that was sealed. */
export function openText(sealed: unknown, key: Uint8Array): string {
  checkKey(key);
  // The bytes are a working buffer, only read while this function runs (gcm copies the nonce).
  const bytes = readHex(sealed);
  const size = bytes.length;
  if (size < DIGEST_BYTES + NONCE_BYTES) throw new Error('Sealed payload is too short');
  const digest = bytes.subarray(0, DIGEST_BYTES);
  const ciphertext = bytes.subarray(DIGEST_BYTES, size - NONCE_BYTES);
  const nonce = bytes.subarray(size - NONCE_BYTES);
  if (ciphertext.length < TAG_BYTES) throw new Error('gcm: ciphertext is shorter than the tag');

  let plaintext: Uint8Array;
  try {
    plaintext = gcm(key, nonce).decrypt(ciphertext);
  } catch (cause) {
    throw new Error('gcm: tag check failed', { cause });
  }
  // Authentic but without room for prefix and suffix: only a broken sealer writes this.
  if (plaintext.length < 2 * PAD_BYTES) throw new Error('Sealed payload is too short');
  const text = plaintext.subarray(PAD_BYTES, plaintext.length - PAD_BYTES);
  if (!sameBytes(sha256(text), digest)) throw new Error('Hash check failed');
  return utf8Decoder.decode(text);
}

/** The sealed string of a value: its TypedJson text, encrypted and digested. */
export function sealPayload(value: unknown, key: Uint8Array): string {
  return sealText(stringify(value), key);
}

/** Opens a sealed string and rebuilds the value; every failure is an exception. */
export function openPayload(text: unknown, key: Uint8Array): unknown {
  return parse(openText(text, key));
}
