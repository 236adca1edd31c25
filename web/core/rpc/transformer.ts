import { fromHex, KEY_BYTES, openPayload, sealPayload } from './seal';
import { deserialize, serialize, type TypedJsonDocument } from './typedJson';

/** The sealing key: 64 hexadecimal characters, the 32 bytes, or a function giving the bytes. */
export type SealKeySource = string | Uint8Array | (() => Uint8Array);

/** What `serialize` hands to the transport: a sealed string, or the bare document without a key. */
export type SealedPayload = string | TypedJsonDocument;

function keyBytes(bytes: Uint8Array): Uint8Array {
  if (!(bytes instanceof Uint8Array) || bytes.length !== KEY_BYTES) {
    throw new Error(`The sealing key must be ${KEY_BYTES} bytes`);
  }
  return bytes;
}

/**
 * Turns RPC inputs into their wire form and answers back into values. With a key every payload
 * is sealed; without one the TypedJson document travels as it is, embedded in the request JSON.
 */
export class SealedTransformer {
  private readonly key: (() => Uint8Array) | undefined;

  constructor(key?: SealKeySource) {
    if (key === undefined) {
      this.key = undefined;
    } else if (typeof key === 'function') {
      // Asked on every use, so a key that is provided later (or changes) is picked up.
      this.key = () => keyBytes(key());
    } else if (typeof key === 'string') {
      if (!/^[0-9a-fA-F]{64}$/.test(key)) {
        throw new Error(`The sealing key must be ${2 * KEY_BYTES} hexadecimal characters`);
      }
      const bytes = fromHex(key);
      this.key = () => bytes;
    } else {
      // A private copy: the caller's array may be reused or wiped.
      const bytes = keyBytes(key).slice();
      this.key = () => bytes;
    }
  }

  serialize(value: unknown): SealedPayload {
    if (!this.key) return serialize(value);
    return sealPayload(value, this.key());
  }

  deserialize(payload: unknown): unknown {
    if (!this.key) return deserialize(payload);
    return openPayload(payload, this.key());
  }
}
