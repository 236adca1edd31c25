// Message text as the chat shows it: mentions dropped, emoji codes picked out, picture addresses
// vetted. Everything here is pure so the storefront widget and the console's desk draw the same.

import { config } from '../../config';
import { serviceUrl } from '../../rpc/serviceUrl';
import { EMOJI_FALLBACKS, EMOJI_IMAGE_NAMES } from './emojiTables';

export type EmojiPart = { kind: 'emoji'; code: string; image?: string; fallback?: string };
export type ChatTextPart = { kind: 'text'; text: string } | EmojiPart;

// Mention tokens in relayed messages mean nothing to the reader: a user mention is "@_user_" and
// a number, the everyone mention is "@_all" on its own (not the start of a longer word).
const MENTION = /@_user_\d+|@_all(?![\p{L}\p{N}_])/gu;
const SPACE_RUN = /[ \t]{2,}/g;

/** Drops mention tokens and the gaps they leave. Text without an "@" is left exactly as it is. */
export function cleanChatText(text: string): string {
  if (!text.includes('@')) return text;
  return text.replace(MENTION, '').replace(SPACE_RUN, ' ').trim();
}

// A code is one to eight characters (code points, not UTF-16 units) with no bracket inside.
const CODE = /\[([^[\]]{1,8})\]/gu;

/** How a code is drawn, or null when it is in neither emoji table (then it is plain text). */
export function emojiForCode(code: string): EmojiPart | null {
  const image = EMOJI_IMAGE_NAMES.get(code);
  const fallback = EMOJI_FALLBACKS.get(code);
  if (image === undefined && fallback === undefined) return null;
  return {
    kind: 'emoji',
    code,
    ...(image !== undefined && { image }),
    ...(fallback !== undefined && { fallback }),
  };
}

/**
 * The cleaned text as text and emoji parts, in order. Unknown codes stay inside the surrounding
 * text, so text parts never sit next to each other. Empty text has no parts at all.
 */
export function splitChatText(text: string): ChatTextPart[] {
  const cleaned = cleanChatText(text);
  if (cleaned === '') return [];
  if (!cleaned.includes('[')) return [{ kind: 'text', text: cleaned }];
  const parts: ChatTextPart[] = [];
  let pending = '';
  let from = 0;
  for (const match of cleaned.matchAll(CODE)) {
    const emoji = emojiForCode(match[1]);
    if (!emoji) continue;
    pending += cleaned.slice(from, match.index);
    if (pending) parts.push({ kind: 'text', text: pending });
    pending = '';
    parts.push(emoji);
    from = match.index + match[0].length;
  }
  pending += cleaned.slice(from);
  if (pending) parts.push({ kind: 'text', text: pending });
  return parts;
}

/**
 * Where the picture for an image name lives in the emoji set. Without a configured set the
 * answer is '' so callers draw the fallback straight away instead of making a doomed request.
 */
export function emojiImageUrl(name: string, base: string = config.emojiBase): string {
  const root = base.trim().replace(/\/+$/, '');
  if (!root) return '';
  return `${root}/emoji_${name}.png?width=96&height=96`;
}

const HTTP_ABSOLUTE = /^https?:\/\//i;
// Browsers drop tabs and line breaks inside addresses and read "\" as "/", which is how
// "java\tscript:" or "/\evil.example" get past a naive prefix test; such addresses are refused.
const DISGUISE = /[\p{Cc}\\]/u;

/**
 * The address a message picture may be loaded from, or null. Only http(s) addresses and paths
 * on the service ("/api/...", resolved against it) pass; scripts, data and blob addresses,
 * protocol-relative hosts and anything unparsable do not.
 */
export function chatImageSrc(url: string | null | undefined): string | null {
  if (typeof url !== 'string') return null;
  const text = url.trim();
  if (text === '' || DISGUISE.test(text)) return null;
  if (HTTP_ABSOLUTE.test(text)) {
    try {
      const parsed = new URL(text);
      return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.href : null;
    } catch {
      return null;
    }
  }
  if (text.startsWith('/') && !text.startsWith('//')) return serviceUrl(text);
  return null;
}

/**
 * The composer's value with `[code]` in place of the text field's selection (appended when
 * there is no field), and where the caret belongs afterwards: right after the inserted code.
 */
export function insertEmojiCode(
  textarea: HTMLTextAreaElement | null,
  value: string,
  code: string,
): { value: string; caret: number } {
  const token = `[${code}]`;
  if (!textarea) return { value: value + token, caret: value.length + token.length };
  const clamp = (n: number) => Math.min(Math.max(n, 0), value.length);
  const start = clamp(textarea.selectionStart ?? value.length);
  const end = Math.max(start, clamp(textarea.selectionEnd ?? start));
  return {
    value: value.slice(0, start) + token + value.slice(end),
    caret: start + token.length,
  };
}
