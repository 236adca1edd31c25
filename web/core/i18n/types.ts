/** A message table: namespace → key → ICU message, nested objects, or raw arrays. */
export type MessageValue = string | readonly unknown[] | MessageTree;
export interface MessageTree {
  readonly [key: string]: MessageValue;
}
export type MessageTable = Readonly<Record<string, MessageTree>>;

/** The layer compiled into the page under every language's table: Chinese and English only. */
export interface BuiltinMessages {
  zh: MessageTable;
  en: MessageTable;
}
