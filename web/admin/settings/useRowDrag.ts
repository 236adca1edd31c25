import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { edgeScroll } from '../ui/dragMath';
import { keyboardMove, moveRow, type EditCard } from './editorRules';
import { rowDropTarget, type CardBox } from './rowDragMath';

function boxesOf(root: HTMLElement, draggedId: string): CardBox[] {
  return [...root.querySelectorAll<HTMLElement>('[data-card-rows]')].map((area) => {
    const box = area.getBoundingClientRect();
    const rowMids = [...area.querySelectorAll<HTMLElement>('[data-row-id]')]
      .filter((row) => row.dataset.rowId !== draggedId)
      .map((row) => {
        const rect = row.getBoundingClientRect();
        return (rect.top + rect.bottom) / 2;
      });
    return { top: box.top, bottom: box.bottom, rowMids };
  });
}

const positionOf = (cards: readonly EditCard[], id: string) => {
  const card = cards.findIndex((one) => one.rows.some((row) => row.id === id));
  return { card, index: card < 0 ? -1 : cards[card]!.rows.findIndex((row) => row.id === id) };
};

/**
 * Moving settings rows within and across cards. Rows (`data-row-id`) sit in per-card areas
 * (`data-card-rows`, in card order) under the element the returned ref is put on, and are dragged
 * by their grip (`data-drag-grip`; rows also carry `data-drag-id`, which keeps the card engine
 * from taking a row's grip for its card's). The row is moved in the arrangement as the pointer goes, so
 * the drag carries on in whichever card it entered; release keeps it, Escape or a cancelled
 * pointer puts back the arrangement from before the drag. Alt+ArrowUp/Down on a grip moves the
 * row one place, over a card's edge into the neighbouring card.
 */
export function useRowDrag(
  cards: EditCard[],
  /** `byPointer`: the change comes from a pointer drag, which needs no animation of its own. */
  onChange: (cards: EditCard[], byPointer: boolean) => void,
) {
  const latest = useRef({ cards, onChange });
  useLayoutEffect(() => {
    latest.current = { cards, onChange };
  });
  const [dragging, setDragging] = useState<string | null>(null);

  const ref = useCallback((root: HTMLElement | null) => {
    if (!root) return;
    let session: { id: string; before: EditCard[]; detach: () => void } | null = null;

    const onMove = (event: PointerEvent) => {
      if (!session) return;
      const { cards: now, onChange: change } = latest.current;
      const from = positionOf(now, session.id);
      const target = rowDropTarget(boxesOf(root, session.id), from.card, event.clientY);
      if (target.card !== from.card || target.index !== from.index) {
        change(moveRow(now, session.id, target.card, target.index), true);
      }
      const scroll = edgeScroll(event.clientY, window.innerHeight);
      if (scroll) window.scrollBy(0, scroll);
    };
    const end = (restore: boolean) => {
      if (!session) return;
      if (restore) latest.current.onChange(session.before, true);
      session.detach();
      session = null;
      setDragging(null);
    };
    const onUp = () => end(false);
    const onCancel = () => end(true);
    const onEscape = (event: KeyboardEvent) => event.key === 'Escape' && end(true);

    const onDown = (event: PointerEvent) => {
      if (event.button !== 0 || session || !(event.target instanceof Element)) return;
      const grip = event.target.closest<HTMLElement>('[data-drag-grip]');
      const row = grip?.closest<HTMLElement>('[data-row-id]');
      if (!grip || !row || !root.contains(row) || grip.matches(':disabled')) return;
      event.preventDefault();
      grip.setPointerCapture?.(event.pointerId);
      window.addEventListener('pointermove', onMove);
      window.addEventListener('pointerup', onUp);
      window.addEventListener('pointercancel', onCancel);
      window.addEventListener('keydown', onEscape);
      session = {
        id: row.dataset.rowId ?? '',
        before: latest.current.cards,
        detach: () => {
          window.removeEventListener('pointermove', onMove);
          window.removeEventListener('pointerup', onUp);
          window.removeEventListener('pointercancel', onCancel);
          window.removeEventListener('keydown', onEscape);
        },
      };
      setDragging(session.id);
    };

    const onKey = (event: KeyboardEvent) => {
      if (!event.altKey || (event.key !== 'ArrowUp' && event.key !== 'ArrowDown')) return;
      if (!(event.target instanceof Element)) return;
      const grip = event.target.closest<HTMLElement>('[data-drag-grip]');
      const id = grip?.closest<HTMLElement>('[data-row-id]')?.dataset.rowId;
      if (!id || session) return;
      event.preventDefault();
      event.stopPropagation();
      latest.current.onChange(
        keyboardMove(latest.current.cards, id, event.key === 'ArrowUp'),
        false,
      );
      // The row re-renders elsewhere; keep the keyboard on its grip.
      requestAnimationFrame(() => {
        root
          .querySelector<HTMLElement>(`[data-row-id="${CSS.escape(id)}"] [data-drag-grip]`)
          ?.focus();
      });
    };

    root.addEventListener('pointerdown', onDown);
    root.addEventListener('keydown', onKey);
    return () => {
      root.removeEventListener('pointerdown', onDown);
      root.removeEventListener('keydown', onKey);
      session?.detach();
    };
  }, []);

  return { ref, dragging };
}
