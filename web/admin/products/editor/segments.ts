// The description as bilingual segments: Chinese is written by staff, English follows by machine
// translation segment by segment so that the two never drift apart.

import type { ContentSegment } from '../../../core/rpc/contract/common';

export type Segment = ContentSegment;

/** A fresh segment id; older web views without randomUUID get a time-and-random id instead. */
export function newSegmentId(): string {
  const maker = globalThis.crypto?.randomUUID;
  if (typeof maker === 'function') return maker.call(globalThis.crypto);
  return `s_${Date.now().toString(36)}_${Math.floor(Math.random() * 1e9).toString(36)}`;
}

export const emptySegment = (): Segment => ({ id: newSegmentId(), zh: '', en: '' });

const isBlank = (text: string) => text.trim() === '';

/**
 * The segments a product stores. Products from before segments existed keep their whole
 * description as a single segment; the list is never empty.
 */
export function loadSegments(
  json: string | null | undefined,
  content = '',
  contentEn: string | null | undefined = '',
): Segment[] {
  if (json) {
    try {
      const parsed: unknown = JSON.parse(json);
      if (Array.isArray(parsed)) {
        const segments = parsed
          .filter((s): s is Record<string, unknown> => !!s && typeof s === 'object')
          .map((s) => ({
            id: typeof s.id === 'string' && s.id ? s.id : newSegmentId(),
            zh: typeof s.zh === 'string' ? s.zh : '',
            en: typeof s.en === 'string' ? s.en : '',
          }));
        if (segments.length > 0) return segments;
      }
    } catch {
      // Unreadable segments fall back to the plain description below.
    }
  }
  return [{ id: newSegmentId(), zh: content ?? '', en: contentEn ?? '' }];
}

export interface DerivedContent {
  json: string;
  content: string;
  contentEn: string;
}

/** The stored JSON and the two joined descriptions; blank segments are left out of the joins. */
export function deriveContent(segments: readonly Segment[]): DerivedContent {
  const join = (texts: string[]) => texts.filter((text) => !isBlank(text)).join('\n\n');
  return {
    json: JSON.stringify(segments),
    content: join(segments.map((s) => s.zh)),
    contentEn: join(segments.map((s) => s.en)),
  };
}

/** The Chinese each segment was last translated from, starting from what was loaded. */
export type TranslatedFrom = Map<string, string>;

export function initialTranslatedFrom(segments: readonly Segment[]): TranslatedFrom {
  return new Map(segments.map((s) => [s.id, s.zh]));
}

export function moveSegment(segments: readonly Segment[], index: number, by: -1 | 1): Segment[] {
  const target = index + by;
  if (target < 0 || target >= segments.length) return [...segments];
  const next = [...segments];
  [next[index], next[target]] = [next[target]!, next[index]!];
  return next;
}

export function insertSegmentAfter(segments: readonly Segment[], index: number): Segment[] {
  return [...segments.slice(0, index + 1), emptySegment(), ...segments.slice(index + 1)];
}

/** Removing the last segment leaves one empty segment, so there is always somewhere to type. */
export function removeSegment(segments: readonly Segment[], id: string): Segment[] {
  const next = segments.filter((s) => s.id !== id);
  return next.length > 0 ? next : [emptySegment()];
}

export interface TranslateAllOptions {
  translate: (zh: string) => Promise<string>;
  /** Translate every non-blank segment even when its Chinese is unchanged. */
  force?: boolean;
  onProgress?: (done: number, total: number) => void;
}

export interface TranslateAllResult extends DerivedContent {
  segments: Segment[];
  translated: number;
}

/**
 * Brings every segment's English up to date with its Chinese, in order. `from` is updated only
 * once every segment succeeded, so a later call skips them; a failure rejects without touching
 * it, so a half-translated description is never handed on or mistaken for an up-to-date one.
 */
export async function translateAll(
  segments: readonly Segment[],
  from: TranslatedFrom,
  { translate, force = false, onProgress }: TranslateAllOptions,
): Promise<TranslateAllResult> {
  const total = segments.filter((s) => !isBlank(s.zh)).length;
  const out: Segment[] = [];
  let done = 0;
  let translated = 0;
  const learned: Array<[string, string]> = [];
  onProgress?.(0, total);
  for (const segment of segments) {
    if (isBlank(segment.zh)) {
      out.push({ ...segment, en: '' });
      continue;
    }
    const fresh = from.get(segment.id) === segment.zh && !isBlank(segment.en);
    if (fresh && !force) {
      out.push(segment);
    } else {
      const en = await translate(segment.zh);
      learned.push([segment.id, segment.zh]);
      out.push({ ...segment, en });
      translated += 1;
    }
    done += 1;
    onProgress?.(done, total);
  }
  for (const [id, zh] of learned) from.set(id, zh);
  return { ...deriveContent(out), segments: out, translated };
}

/** The keyword text re-written with two-space indentation, or null when it is not JSON. */
export function formatKeywords(text: string): string | null {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return null;
  }
}
