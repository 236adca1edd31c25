// Where a settings row being dragged lands, from the cards' boxes on screen.

export interface CardBox {
  /** The rows area of the card. */
  top: number;
  bottom: number;
  /** Midpoints of the card's rows, the dragged row left out. */
  rowMids: number[];
}

/** How far the pointer may stray above or below its card's rows before the row changes card. */
export const LEAVE_MARGIN = 8;

/**
 * The card and position for a pointer at `y`. Inside its own card (with the margin) the row stays
 * there; beyond it, the first card whose lower edge, or the midpoint between it and the next card,
 * lies below the pointer takes it, the last card otherwise.
 */
export function rowDropTarget(
  cards: readonly CardBox[],
  current: number,
  y: number,
): { card: number; index: number } {
  let card = current;
  const own = cards[current];
  if (!own || y < own.top - LEAVE_MARGIN || y > own.bottom + LEAVE_MARGIN) {
    card = cards.length - 1;
    for (let at = 0; at < cards.length; at++) {
      const next = cards[at + 1];
      const edge = next ? (cards[at]!.bottom + next.top) / 2 : cards[at]!.bottom;
      if (y < edge) {
        card = at;
        break;
      }
    }
  }
  const mids = cards[card]?.rowMids ?? [];
  return { card, index: mids.filter((mid) => mid < y).length };
}
