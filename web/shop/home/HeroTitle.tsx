import { Fragment, useEffect, useRef, useState, type RefObject } from 'react';
import { startedFromBootFrame } from '../../core/bootFrame';
import { whenIdle } from '../../core/idle';
import { prefersReducedMotion, stopAnimation, useReducedMotion } from '../common/motion';
import { LETTER_RISE_MS, letterDelay, settleAfterMs, titleLetters, titlePieces } from './titleRise';

const SHEEN_CLASS =
  'bg-[linear-gradient(100deg,#fef3c7_0%,#fbbf24_30%,#ffffff_45%,#fbbf24_60%,#fef3c7_100%)] ' +
  'bg-[length:250%_100%] bg-clip-text text-transparent';

/** Each letter rises into place after the ones before it. */
function useRisingLetters(ref: RefObject<HTMLElement | null>, title: string, rising: boolean) {
  useEffect(() => {
    if (!rising) return;
    const letters = ref.current?.querySelectorAll<HTMLElement>('[data-title-letter]') ?? [];
    const animations: Animation[] = [];
    letters.forEach((letter) => {
      if (typeof letter.animate !== 'function') return;
      animations.push(
        letter.animate(
          [
            { opacity: 0, transform: 'translateY(0.5em)' },
            { opacity: 1, transform: 'none' },
          ],
          {
            duration: LETTER_RISE_MS,
            delay: letterDelay(Number(letter.dataset.titleLetter)),
            easing: 'cubic-bezier(0.22, 1, 0.36, 1)',
            fill: 'backwards',
          },
        ),
      );
    });
    return () => animations.forEach(stopAnimation);
  }, [ref, title, rising]);
}

/** A slow metallic light running across the settled title, from the first quiet moment on. */
function useSheen(ref: RefObject<HTMLElement | null>, settled: boolean) {
  useEffect(() => {
    const element = ref.current;
    if (!settled || !element || typeof element.animate !== 'function') return;
    if (prefersReducedMotion()) return;
    let animation: Animation | undefined;
    const cancelStart = whenIdle(() => {
      animation = element.animate(
        [{ backgroundPosition: '100% 0' }, { backgroundPosition: '-150% 0' }],
        { duration: 7000, iterations: Infinity, easing: 'ease-in-out' },
      );
    }, 1000);
    return () => {
      cancelStart();
      if (animation) stopAnimation(animation);
    };
  }, [ref, settled]);
}

// A letter needs a box of its own to rise, and a line may wrap between any two boxes, so the
// letters are grouped into pieces that cannot wrap inside (words, or single Chinese and Japanese
// characters with the marks that cling to them), with plain spaces between. The settled title
// keeps exactly these boxes and only gains its sheen: its lines are the rising ones by
// construction, so nothing re-wraps or moves when the letters have landed.
function TitlePieces({ title }: { title: string }) {
  return titlePieces(title).map((piece, position) =>
    piece.kind === 'space' ? (
      <Fragment key={position}>{piece.text}</Fragment>
    ) : (
      <span key={position} data-title-piece="" className="inline-block whitespace-nowrap">
        {piece.letters.map(({ letter, index }) => (
          <span key={index} data-title-letter={index} className="inline-block">
            {letter}
          </span>
        ))}
      </span>
    ),
  );
}

/**
 * The hero heading: letters rising in one by one, then a slow metallic sheen. A title that is
 * already on screen when the page starts (drawn by the boot document) does not rise again.
 */
export function HeroTitle({
  title,
  settledAtStart,
  sheen = true,
}: {
  title: string;
  settledAtStart?: boolean;
  /** The sheen runs only while this is on. */
  sheen?: boolean;
}) {
  const reduced = useReducedMotion();
  const [settledTitle, setSettledTitle] = useState<string | null>(() =>
    settledAtStart || startedFromBootFrame() ? title : null,
  );
  const ref = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    if (reduced) return;
    const timer = setTimeout(
      () => setSettledTitle(title),
      settleAfterMs(titleLetters(title).length),
    );
    return () => clearTimeout(timer);
  }, [title, reduced]);

  // A new title (another language) rises in again; with reduced motion it is settled at once.
  const settled = settledTitle === title || reduced;
  useRisingLetters(ref, title, !settled);
  useSheen(ref, settled && sheen);

  return (
    <h1 className="text-3xl leading-tight font-bold tracking-tight text-white sm:text-4xl">
      <span className="sr-only">{title}</span>
      <span
        ref={ref}
        aria-hidden
        data-title-settled={settled ? '' : undefined}
        className={settled ? SHEEN_CLASS : undefined}
      >
        <TitlePieces title={title} />
      </span>
    </h1>
  );
}
