/** A message table: namespace → key → ICU message, nested objects, or raw arrays. */
export type MessageValue = string | readonly unknown[] | MessageTree;
export interface MessageTree {
  readonly [key: string]: MessageValue;
}
export type MessageTable = Readonly<Record<string, MessageTree>>;
