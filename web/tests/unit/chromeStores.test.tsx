import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { bottomBarCounter, useCountBottomBar } from '../../core/chrome/bottomBarCounter';
import {
  pageTitleStore,
  setPageTitle,
  useProductPageTitle,
} from '../../core/chrome/pageTitleStore';

function Bar({ shown = true }: { shown?: boolean }) {
  useCountBottomBar(shown);
  return null;
}

describe('bottomBarCounter', () => {
  it('tells listeners only when it crosses zero, and never goes below it', () => {
    const heard = vi.fn();
    const stop = bottomBarCounter.subscribe(heard);
    bottomBarCounter.decrement();
    expect([bottomBarCounter.get(), heard.mock.calls.length]).toEqual([0, 0]);
    bottomBarCounter.increment();
    bottomBarCounter.increment();
    expect([bottomBarCounter.get(), heard.mock.calls.length]).toEqual([2, 1]);
    bottomBarCounter.decrement();
    expect([bottomBarCounter.visible(), heard.mock.calls.length]).toEqual([true, 1]);
    bottomBarCounter.decrement();
    bottomBarCounter.decrement();
    expect([bottomBarCounter.get(), heard.mock.calls.length]).toEqual([0, 2]);
    stop();
  });

  it.each<[string, 'first' | 'second']>([
    ['first mounted leaves first', 'first'],
    ['second mounted leaves first', 'second'],
  ])('two bars: %s, the counter is back to zero only after both', (_name, leavesFirst) => {
    const heard = vi.fn();
    const stop = bottomBarCounter.subscribe(heard);
    const one = render(<Bar />);
    const two = render(<Bar />);
    expect(bottomBarCounter.visible()).toBe(true);
    (leavesFirst === 'first' ? one : two).unmount();
    expect(bottomBarCounter.visible()).toBe(true);
    (leavesFirst === 'first' ? two : one).unmount();
    expect(bottomBarCounter.visible()).toBe(false);
    expect(heard).toHaveBeenCalledTimes(2);
    stop();
  });

  it('a bar that is not shown does not count', () => {
    const view = render(<Bar shown={false} />);
    expect(bottomBarCounter.visible()).toBe(false);
    view.rerender(<Bar shown />);
    expect(bottomBarCounter.visible()).toBe(true);
    view.unmount();
    expect(bottomBarCounter.get()).toBe(0);
  });
});

describe('pageTitleStore', () => {
  it.each<[string | null, string | null]>([
    ['ChatGPT Plus', 'ChatGPT Plus'],
    ['  Telegram  ', 'Telegram'],
    ['   ', null],
    ['', null],
    [null, null],
  ])('setPageTitle(%j) → %j', (title, stored) => {
    setPageTitle('previous');
    setPageTitle(title);
    expect(pageTitleStore.get()).toBe(stored);
  });

  it('a product screen sets its title while mounted and clears it on leaving', () => {
    function Product({ title }: { title: string }) {
      useProductPageTitle(title);
      return null;
    }
    const view = render(<Product title="Gmail" />);
    expect(pageTitleStore.get()).toBe('Gmail');
    view.rerender(<Product title="Gmail (aged)" />);
    expect(pageTitleStore.get()).toBe('Gmail (aged)');
    view.unmount();
    expect(pageTitleStore.get()).toBeNull();
  });
});
