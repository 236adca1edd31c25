// The hero title rises in letter by letter, then settles into one piece of text with a sheen.

export const LETTER_FIRST_DELAY_MS = 120;
export const LETTER_STAGGER_MS = 50;
export const LETTER_RISE_MS = 500;
export const SETTLE_PAUSE_MS = 150;

/** The title's letters; characters outside the basic plane stay whole. */
export function titleLetters(title: string): string[] {
  return Array.from(title);
}

export function letterDelay(index: number): number {
  return LETTER_FIRST_DELAY_MS + LETTER_STAGGER_MS * index;
}

/** When the title becomes one piece: a short pause after the last letter has landed. */
export function settleAfterMs(letterCount: number): number {
  if (letterCount <= 0) return 0;
  return letterDelay(letterCount - 1) + LETTER_RISE_MS + SETTLE_PAUSE_MS;
}

// Each rising letter is its own box (a transform needs one), and the browser may wrap between
// any two boxes: left alone that breaks words in the middle. The letters are therefore grouped
// into the pieces that ordinary line breaking keeps together, and only the gaps between pieces
// may wrap.

/** Chinese and Japanese text wraps between any two characters, not only at spaces. */
const WRAPS_ANYWHERE =
  /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\u3000-\u303f\uff01-\uff60]/u;
/** Korean is written in words; a title in it wraps only between them, never inside one. */
const KOREAN = /\p{Script=Hangul}/u;
/** Marks that never start a line: they stay with the character before them. */
const NO_BREAK_BEFORE = /[\p{Pe}\p{Pf}、。，．：；！？・々ゝゞヽヾ〻〜‼⁇⁈⁉,.:;!?%]/u;
/** Marks that never end a line: they stay with the character after them. */
const NO_BREAK_AFTER = /[\p{Ps}\p{Pi}]/u;
/** A line may end after a hyphen or dash inside a word. */
const BREAK_AFTER = /[-\u2010\u2013\u2014]/u;
const DIGIT = /\p{Nd}/u;
const SPACE = /\s/u;

/** One letter of the title and its place in it (the place decides when it rises). */
export interface TitleLetter {
  letter: string;
  index: number;
}

/** What the rising title is made of: pieces that wrap as a whole, and the spaces between. */
export type TitlePiece = { kind: 'word'; letters: TitleLetter[] } | { kind: 'space'; text: string };

/** Whether the title is written in words that must not wrap inside (Korean). */
export function keepsWordsWhole(title: string): boolean {
  return KOREAN.test(title);
}

/** Whether a line may end between `before` and `after`, two letters with no space between. */
function mayWrapBetween(before: string, after: string, keepWords: boolean): boolean {
  if (NO_BREAK_BEFORE.test(after) || NO_BREAK_AFTER.test(before)) return false;
  if (BREAK_AFTER.test(before)) return !DIGIT.test(after);
  if (keepWords) return false;
  return WRAPS_ANYWHERE.test(before) || WRAPS_ANYWHERE.test(after);
}

/**
 * The title cut where a line may wrap: runs of spaces, and pieces of letters that stay on one
 * line. Every letter keeps its place in the whole title, spaces counted.
 */
export function titlePieces(title: string): TitlePiece[] {
  const keepWords = keepsWordsWhole(title);
  const pieces: TitlePiece[] = [];
  let word: TitleLetter[] | null = null;
  for (const [index, letter] of titleLetters(title).entries()) {
    const last = pieces.at(-1);
    if (SPACE.test(letter)) {
      word = null;
      if (last?.kind === 'space') last.text += letter;
      else pieces.push({ kind: 'space', text: letter });
      continue;
    }
    const previous = word?.at(-1);
    if (word && previous && !mayWrapBetween(previous.letter, letter, keepWords)) {
      word.push({ letter, index });
      continue;
    }
    word = [{ letter, index }];
    pieces.push({ kind: 'word', letters: word });
  }
  return pieces;
}
