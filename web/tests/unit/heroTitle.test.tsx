import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HeroTitle } from '../../shop/home/HeroTitle';
import { letterDelay, settleAfterMs, titleLetters } from '../../shop/home/titleRise';

/** The title as the browser may wrap it: its unbreakable pieces, gaps shown as "␣". */
function titleBoxes(heading: HTMLElement): string[] {
  const rising = heading.querySelector('[data-title-piece]')?.parentElement;
  if (!rising) return [];
  return [...rising.childNodes].map((node) => {
    if (node.nodeType === Node.TEXT_NODE) return node.textContent?.trim() === '' ? '␣' : '?';
    const piece = node as HTMLElement;
    // A piece is one box the line cannot break, and each letter in it is a box of its own.
    expect(piece.className).toContain('inline-block');
    expect(piece.className).toContain('whitespace-nowrap');
    for (const letter of piece.children) expect(letter.className).toContain('inline-block');
    return piece.textContent ?? '';
  });
}

const delays = vi.fn<(letter: string, delay: unknown) => void>();

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(window, 'matchMedia').mockImplementation(
    (query: string) =>
      ({
        matches: false,
        media: query,
        addEventListener: () => {},
        removeEventListener: () => {},
      }) as unknown as MediaQueryList,
  );
  vi.spyOn(HTMLElement.prototype, 'animate').mockImplementation(function (
    this: HTMLElement,
    _frames,
    options,
  ) {
    delays(this.textContent ?? '', typeof options === 'object' ? options.delay : undefined);
    return { cancel: () => {}, finish: () => {} } as unknown as Animation;
  });
});

afterEach(() => {
  vi.useRealTimers();
  delays.mockReset();
});

describe('the rising hero title', () => {
  it.each<[string, string[]]>([
    [
      'Global Accounts, Buy & Use Instantly',
      ['Global', '␣', 'Accounts,', '␣', 'Buy', '␣', '&', '␣', 'Use', '␣', 'Instantly'],
    ],
    ['全球账号，即买即用', ['全', '球', '账', '号，', '即', '买', '即', '用']],
    ['글로벌 계정, 바로 구매하고', ['글로벌', '␣', '계정,', '␣', '바로', '␣', '구매하고']],
  ])('keeps the words of "%s" whole while they rise', (title, expected) => {
    const { getByRole } = render(<HeroTitle title={title} />);
    expect(titleBoxes(getByRole('heading'))).toEqual(expected);
  });

  it('starts each letter by its place in the whole title, spaces counted', () => {
    render(<HeroTitle title="Buy & Use" />);
    expect(delays.mock.calls).toEqual([
      ['B', letterDelay(0)],
      ['u', letterDelay(1)],
      ['y', letterDelay(2)],
      ['&', letterDelay(4)],
      ['U', letterDelay(6)],
      ['s', letterDelay(7)],
      ['e', letterDelay(8)],
    ]);
  });

  it.each([
    'Global Accounts, Buy & Use Instantly',
    '全球账号，即买即用',
    '글로벌 계정, 바로 구매하고',
  ])('settles "%s" into the very same pieces, only adding the sheen', (title) => {
    const { getByRole } = render(<HeroTitle title={title} />);
    const heading = getByRole('heading');
    const rising = titleBoxes(heading);
    expect(heading.querySelector('[data-title-settled]')).toBeNull();
    delays.mockClear();

    act(() => vi.advanceTimersByTime(settleAfterMs(titleLetters(title).length)));
    // The sheen waits for a quiet moment (at most a second here, without idle callbacks).
    act(() => vi.advanceTimersByTime(1000));
    const settled = heading.querySelector('[data-title-settled]') as HTMLElement;
    expect(settled.textContent).toBe(title);
    expect(titleBoxes(heading)).toEqual(rising);
    // The sheen runs over the whole title; no letter moves any more.
    expect(delays.mock.calls).toEqual([[title, undefined]]);
  });
});
