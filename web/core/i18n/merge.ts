import type { MessageTable, MessageTree, MessageValue } from './types';

function isTree(value: MessageValue | undefined): value is MessageTree {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function mergeTree(lower: MessageTree, upper: MessageTree): MessageTree {
  const out: Record<string, MessageValue> = { ...lower };
  for (const [key, value] of Object.entries(upper)) {
    const below = out[key];
    out[key] = isTree(value) && isTree(below) ? mergeTree(below, value) : value;
  }
  return out;
}

/**
 * The messages in force: the built-in layer with the loaded table laid over it. Objects merge
 * key by key; anything else (texts, arrays) from the upper layer replaces what lies below.
 */
export function mergeMessages(lower: MessageTable, upper: MessageTable): MessageTable {
  return mergeTree(lower, upper) as MessageTable;
}
