import { useEffect, useRef, useState } from 'react';
import { prefersReducedMotion, stopAnimation, useReducedMotion } from '../common/motion';
import { LETTER_RISE_MS, letterDelay, settleAfterMs, titleLetters } from './titleRise';

const SHEEN_CLASS =
  'bg-[linear-gradient(100deg,#fef3c7_0%,#fbbf24_30%,#ffffff_45%,#fbbf24_60%,#fef3c7_100%)] ' +
  'bg-[length:250%_100%] bg-clip-text text-transparent';

function Sheen({ title }: { title: string }) {
  const ref = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof element.animate !== 'function' || prefersReducedMotion()) return;
    const animation = element.animate(
      [{ backgroundPosition: '100% 0' }, { backgroundPosition: '-150% 0' }],
      { duration: 7000, iterations: Infinity, easing: 'ease-in-out' },
    );
    return () => stopAnimation(animation);
  }, []);
  return (
    <span ref={ref} data-title-settled="" className={SHEEN_CLASS}>
      {title}
    </span>
  );
}

function RisingLetters({ title }: { title: string }) {
  const ref = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const letters = ref.current?.children;
    if (!letters) return;
    const animations: Animation[] = [];
    Array.from(letters).forEach((letter, index) => {
      if (!(letter instanceof HTMLElement) || typeof letter.animate !== 'function') return;
      animations.push(
        letter.animate(
          [
            { opacity: 0, transform: 'translateY(0.5em)' },
            { opacity: 1, transform: 'none' },
          ],
          {
            duration: LETTER_RISE_MS,
            delay: letterDelay(index),
            easing: 'cubic-bezier(0.22, 1, 0.36, 1)',
            fill: 'backwards',
          },
        ),
      );
    });
    return () => animations.forEach(stopAnimation);
  }, [title]);
  return (
    <span ref={ref}>
      {titleLetters(title).map((letter, index) => (
        <span key={index} className="inline-block whitespace-pre">
          {letter}
        </span>
      ))}
    </span>
  );
}

/** The hero heading: letters rising in one by one, then a slow metallic sheen. */
export function HeroTitle({ title }: { title: string }) {
  const reduced = useReducedMotion();
  const [settled, setSettled] = useState<string | null>(null);

  useEffect(() => {
    if (reduced) return;
    const timer = setTimeout(() => setSettled(title), settleAfterMs(titleLetters(title).length));
    return () => clearTimeout(timer);
  }, [title, reduced]);

  // A new title (another language) rises in again; with reduced motion it is settled at once.
  const done = settled === title || reduced;
  return (
    <h1 className="text-3xl leading-tight font-bold tracking-tight text-white sm:text-4xl">
      <span className="sr-only">{title}</span>
      <span aria-hidden>{done ? <Sheen title={title} /> : <RisingLetters title={title} />}</span>
    </h1>
  );
}
