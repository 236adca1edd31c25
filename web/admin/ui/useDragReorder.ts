import { useCallback, useLayoutEffect, useRef } from 'react';
import {
  crossDropHit,
  edgeScroll,
  moveId,
  shiftFor,
  targetSlot,
  type DropTarget,
} from './dragMath';

/** Dropping a row on something other than its own list (another list's row, a banner, a pane). */
export interface CrossDropOptions {
  /** Only targets whose `data-cross-drop` key starts with one of these take part. */
  prefixes: readonly string[];
  onDrop: (key: string, draggedId: string) => void;
  /** The dragged id when a drag starts, null when it ends; lets the caller show its targets. */
  onDragState?: (draggedId: string | null) => void;
}

const SHIFT_EASE = 'transform 180ms cubic-bezier(.2,.7,.3,1)';
const SETTLE_MS = 200;
const LIFT = ' scale(1.015)';

interface Session {
  rows: HTMLElement[];
  ids: string[];
  boxes: DOMRect[];
  from: number;
  slot: number;
  step: number;
  scroller: HTMLElement | null;
  startScroll: number;
  startX: number;
  startY: number;
  hot: string | null;
  settling: boolean;
  detach: () => void;
}

function scrollingAncestor(node: HTMLElement): HTMLElement | null {
  for (let at = node.parentElement; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && at.scrollHeight > at.clientHeight) {
      return at;
    }
  }
  return null;
}

const scrollOf = (scroller: HTMLElement | null) => (scroller ? scroller.scrollTop : window.scrollY);

function rowsOf(container: HTMLElement): HTMLElement[] {
  return [...container.children].filter(
    (child): child is HTMLElement => child instanceof HTMLElement && child.dataset.dragId != null,
  );
}

/** The row (a direct child of `container`) whose grip the event started in, if any. */
function gripRow(container: HTMLElement, target: EventTarget | null): HTMLElement | null {
  if (!(target instanceof Element)) return null;
  const grip = target.closest('[data-drag-grip]');
  const row = grip?.closest<HTMLElement>('[data-drag-id]');
  return row && row.parentElement === container ? row : null;
}

function dropTargets(): DropTarget[] {
  return [...document.querySelectorAll<HTMLElement>('[data-cross-drop]')].map((node) => {
    const rect = node.getBoundingClientRect();
    return { key: node.dataset.crossDrop ?? '', box: rect };
  });
}

function markHot(hot: string | null): void {
  for (const node of document.querySelectorAll<HTMLElement>('[data-cross-drop]')) {
    node.dataset.hot = node.dataset.crossDrop === hot ? '1' : '0';
  }
}

function clearStyles(rows: HTMLElement[]): void {
  for (const row of rows) {
    for (const name of ['transform', 'transition', 'z-index', 'position', 'box-shadow']) {
      row.style.removeProperty(name);
    }
    row.style.removeProperty('border-color');
  }
}

/**
 * Pointer-driven reordering of the rows (`data-drag-id`, direct children) of the container the
 * returned ref is put on, started from a row's grip (`data-drag-grip`). `onReorder` hears the full
 * id list once, only when a row lands in another slot. With `cross`, rows can also be dropped on
 * `data-cross-drop` targets anywhere on the page. From the keyboard, Alt+ArrowUp / Alt+ArrowDown
 * on a grip moves its row one slot.
 */
export function useDragReorder<T extends HTMLElement = HTMLElement>(
  onReorder: (ids: string[]) => void,
  cross?: CrossDropOptions,
) {
  const latest = useRef({ onReorder, cross });
  useLayoutEffect(() => {
    latest.current = { onReorder, cross };
  });
  const session = useRef<Session | null>(null);

  const ref = useCallback((container: T | null) => {
    if (!container) return;

    const finish = (s: Session, report: () => void) => {
      s.settling = true;
      s.detach();
      window.setTimeout(() => {
        clearStyles(s.rows);
        markHot(null);
        session.current = null;
        report();
        latest.current.cross?.onDragState?.(null);
      }, SETTLE_MS);
    };

    const animateTo = (s: Session, offset: number) => {
      const row = s.rows[s.from]!;
      row.style.transition = `transform ${SETTLE_MS}ms ease`;
      row.style.transform = `translate(0px, ${offset}px)`;
    };

    const onMove = (event: PointerEvent) => {
      const s = session.current;
      if (!s || s.settling) return;
      const scrolled = scrollOf(s.scroller) - s.startScroll;
      const dy = event.clientY - s.startY + scrolled;
      const dx = latest.current.cross ? event.clientX - s.startX : 0;
      s.rows[s.from]!.style.transform = `translate(${dx}px, ${dy}px)${LIFT}`;

      const cross = latest.current.cross;
      s.hot = cross
        ? crossDropHit(dropTargets(), cross.prefixes, event.clientX, event.clientY)
        : null;
      markHot(s.hot);
      if (s.hot) {
        s.slot = s.from;
      } else {
        const y = event.clientY + scrolled;
        const mids = s.boxes
          .filter((_, index) => index !== s.from)
          .map((box) => (box.top + box.bottom) / 2);
        s.slot = targetSlot(mids, y);
      }
      s.rows.forEach((row, index) => {
        if (index === s.from) return;
        const shift = shiftFor(index, s.from, s.slot, s.step);
        row.style.transform = shift ? `translate(0px, ${shift}px)` : '';
      });

      const scroll = edgeScroll(event.clientY, window.innerHeight);
      if (scroll) {
        if (s.scroller) s.scroller.scrollTop += scroll;
        else window.scrollBy(0, scroll);
      }
    };

    const onUp = () => {
      const s = session.current;
      if (!s || s.settling) return;
      const draggedId = s.ids[s.from]!;
      if (s.hot) {
        const hot = s.hot;
        animateTo(s, 0);
        latest.current.cross?.onDrop(hot, draggedId);
        finish(s, () => {});
        return;
      }
      const { from, slot, boxes } = s;
      const offset =
        slot > from
          ? boxes[slot]!.bottom - boxes[from]!.bottom
          : slot < from
            ? boxes[slot]!.top - boxes[from]!.top
            : 0;
      animateTo(s, offset);
      finish(s, () => {
        if (slot !== from) latest.current.onReorder(moveId(s.ids, from, slot));
      });
    };

    const cancel = () => {
      const s = session.current;
      if (!s || s.settling) return;
      for (const row of s.rows) row.style.transform = '';
      animateTo(s, 0);
      finish(s, () => {});
    };

    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') cancel();
    };

    const onDown = (event: PointerEvent) => {
      if (event.button !== 0 || session.current) return;
      const row = gripRow(container, event.target);
      if (!row) return;
      const rows = rowsOf(container);
      if (rows.length < 2 && !latest.current.cross) return;
      event.preventDefault();
      (event.target as Element).setPointerCapture?.(event.pointerId);

      const boxes = rows.map((node) => node.getBoundingClientRect());
      const from = rows.indexOf(row);
      const gap = boxes.length > 1 ? boxes[1]!.top - boxes[0]!.bottom : 6;
      const scroller = scrollingAncestor(container);
      window.addEventListener('pointermove', onMove);
      window.addEventListener('pointerup', onUp);
      window.addEventListener('pointercancel', cancel);
      window.addEventListener('keydown', onKey);
      session.current = {
        rows,
        ids: rows.map((node) => node.dataset.dragId ?? ''),
        boxes,
        from,
        slot: from,
        step: boxes[from]!.height + gap,
        scroller,
        startScroll: scrollOf(scroller),
        startX: event.clientX,
        startY: event.clientY,
        hot: null,
        settling: false,
        detach: () => {
          window.removeEventListener('pointermove', onMove);
          window.removeEventListener('pointerup', onUp);
          window.removeEventListener('pointercancel', cancel);
          window.removeEventListener('keydown', onKey);
        },
      };

      const dark = document.documentElement.classList.contains('dark');
      Object.assign(row.style, {
        position: 'relative',
        zIndex: '50',
        transform: `translate(0px, 0px)${LIFT}`,
        boxShadow: '0 8px 24px rgba(0,0,0,.22)',
        borderColor: dark ? '#55c48f' : '#0f6f4d',
      });
      for (const other of rows) if (other !== row) other.style.transition = SHIFT_EASE;
      latest.current.cross?.onDragState?.(row.dataset.dragId ?? '');
    };

    const onKeyboardMove = (event: KeyboardEvent) => {
      if (!event.altKey || (event.key !== 'ArrowUp' && event.key !== 'ArrowDown')) return;
      const row = gripRow(container, event.target);
      if (!row || session.current) return;
      const ids = rowsOf(container).map((node) => node.dataset.dragId ?? '');
      const from = ids.indexOf(row.dataset.dragId ?? '');
      const to = from + (event.key === 'ArrowUp' ? -1 : 1);
      event.preventDefault();
      if (to < 0 || to >= ids.length) return;
      const id = ids[from]!;
      latest.current.onReorder(moveId(ids, from, to));
      // The list re-renders in the new order; keep the keyboard on the same grip.
      requestAnimationFrame(() => {
        const grip = [...container.querySelectorAll<HTMLElement>('[data-drag-grip]')].find(
          (node) => node.closest<HTMLElement>('[data-drag-id]')?.dataset.dragId === id,
        );
        grip?.focus();
      });
    };

    container.addEventListener('pointerdown', onDown);
    container.addEventListener('keydown', onKeyboardMove);
    return () => {
      container.removeEventListener('pointerdown', onDown);
      container.removeEventListener('keydown', onKeyboardMove);
      session.current?.detach();
    };
  }, []);

  return ref;
}
