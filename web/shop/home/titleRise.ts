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
