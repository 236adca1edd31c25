import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { crossDropHit, moveId, shiftFor, targetSlot } from '../../admin/ui/dragMath';
import { useDragReorder, type CrossDropOptions } from '../../admin/ui/useDragReorder';

describe('drag arithmetic', () => {
  // Three other rows with midpoints 20, 70 and 120.
  it.each([
    [0, 0],
    [20, 0],
    [21, 1],
    [95, 2],
    [500, 3],
  ])('pointer at %i lands in slot %i', (y, slot) => {
    expect(targetSlot([20, 70, 120], y)).toBe(slot);
  });

  it.each([
    [0, 2, ['b', 'c', 'a', 'd']],
    [3, 0, ['d', 'a', 'b', 'c']],
    [1, 1, ['a', 'b', 'c', 'd']],
    [2, 3, ['a', 'b', 'd', 'c']],
  ])('moving index %i to slot %i gives %j', (from, to, order) => {
    expect(moveId(['a', 'b', 'c', 'd'], from, to)).toEqual(order);
  });

  it('opens the gap by shifting only the rows between the old and new slot', () => {
    expect([0, 1, 2, 3].map((i) => shiftFor(i, 0, 2, 50))).toEqual([0, -50, -50, 0]);
    expect([0, 1, 2, 3].map((i) => shiftFor(i, 3, 1, 50))).toEqual([0, 50, 50, 0]);
  });

  it('hits only targets of the asked prefixes, the first that holds the point', () => {
    const box = { top: 0, bottom: 100, left: 0, right: 100 };
    const targets = [
      { key: 'demote:1', box },
      { key: 'mergesub:2', box },
      { key: 'mergesub:3', box },
    ];
    expect(crossDropHit(targets, ['mergesub:'], 50, 50)).toBe('mergesub:2');
    expect(crossDropHit(targets, ['promote'], 50, 50)).toBeNull();
    expect(crossDropHit(targets, ['mergesub:'], 150, 50)).toBeNull();
  });
});

const ROW = 44;
const GAP = 6;

function box(top: number, height: number, left = 0, width = 200): DOMRect {
  return {
    top,
    bottom: top + height,
    left,
    right: left + width,
    height,
    width,
    x: left,
    y: top,
    toJSON: () => ({}),
  };
}

function List({
  onReorder,
  cross,
}: {
  onReorder: (ids: string[]) => void;
  cross?: CrossDropOptions;
}) {
  const ref = useDragReorder<HTMLUListElement>(onReorder, cross);
  return (
    <>
      <ul ref={ref}>
        {['a', 'b', 'c'].map((id, index) => (
          <li
            key={id}
            data-drag-id={id}
            ref={(node) => {
              if (node) node.getBoundingClientRect = () => box(index * (ROW + GAP), ROW);
            }}
          >
            <button type="button" data-drag-grip="" aria-label={`grip ${id}`} />
            {id}
          </li>
        ))}
      </ul>
      {cross && (
        <div
          data-cross-drop="mergesub:7"
          data-testid="slot"
          ref={(node) => {
            if (node) node.getBoundingClientRect = () => box(0, 100, 300, 100);
          }}
        />
      )}
    </>
  );
}

const press = (id: string, y: number) =>
  fireEvent.pointerDown(screen.getByRole('button', { name: `grip ${id}` }), {
    button: 0,
    pointerId: 1,
    clientX: 10,
    clientY: y,
  });
const move = (x: number, y: number) =>
  fireEvent.pointerMove(window, { pointerId: 1, clientX: x, clientY: y });
const settle = () => act(() => vi.advanceTimersByTime(250));

describe('useDragReorder in the page', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('sends the full id list once when a row is dropped one slot down', () => {
    const onReorder = vi.fn();
    render(<List onReorder={onReorder} />);
    press('a', 20);
    move(10, 60);
    move(10, 80); // past b's midpoint (72), short of c's (122)
    fireEvent.pointerUp(window, { pointerId: 1, clientX: 10, clientY: 80 });
    expect(onReorder).not.toHaveBeenCalled(); // the row settles first
    settle();
    expect(onReorder).toHaveBeenCalledTimes(1);
    expect(onReorder).toHaveBeenCalledWith(['b', 'a', 'c']);
    expect(screen.getByText('a').closest('li')!.style.transform).toBe('');
  });

  it('reports nothing when the row is dropped where it started', () => {
    const onReorder = vi.fn();
    render(<List onReorder={onReorder} />);
    press('b', 70);
    move(10, 60);
    fireEvent.pointerUp(window, { pointerId: 1 });
    settle();
    expect(onReorder).not.toHaveBeenCalled();
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['pointer cancel', () => fireEvent.pointerCancel(window, { pointerId: 1 })],
  ])('%s cancels the drag without a report', (_, cancel) => {
    const onReorder = vi.fn();
    render(<List onReorder={onReorder} />);
    press('a', 20);
    move(10, 130);
    cancel();
    fireEvent.pointerUp(window, { pointerId: 1, clientY: 130 });
    settle();
    expect(onReorder).not.toHaveBeenCalled();
  });

  it('drops on a cross-drop target instead of reordering', () => {
    const onReorder = vi.fn();
    const onDrop = vi.fn();
    const onDragState = vi.fn();
    render(<List onReorder={onReorder} cross={{ prefixes: ['mergesub:'], onDrop, onDragState }} />);
    press('a', 20);
    expect(onDragState).toHaveBeenLastCalledWith('a');
    move(350, 90); // over the target, and past b's midpoint
    expect(screen.getByTestId('slot').dataset.hot).toBe('1');
    fireEvent.pointerUp(window, { pointerId: 1, clientX: 350, clientY: 90 });
    settle();
    expect(onDrop).toHaveBeenCalledWith('mergesub:7', 'a');
    expect(onReorder).not.toHaveBeenCalled();
    expect(onDragState).toHaveBeenLastCalledWith(null);
  });

  it('moves a row one slot with Alt+Arrow keys on its grip', () => {
    const onReorder = vi.fn();
    render(<List onReorder={onReorder} />);
    fireEvent.keyDown(screen.getByRole('button', { name: 'grip b' }), {
      key: 'ArrowUp',
      altKey: true,
    });
    fireEvent.keyDown(screen.getByRole('button', { name: 'grip c' }), {
      key: 'ArrowDown',
      altKey: true,
    });
    expect(onReorder.mock.calls).toEqual([[['b', 'a', 'c']]]);
  });
});
