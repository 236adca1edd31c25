import { useEffect, useRef } from 'react';
import { CARD_GRID_CLASS, CARD_STAGGER_MS } from './cardGrid';
import { fadeIn } from './motion';

function PlaceholderCard({ delay }: { delay: number }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => fadeIn(ref.current, delay), [delay]);
  return (
    <div
      ref={ref}
      data-skeleton-card=""
      className="flex min-h-[164px] flex-col items-center gap-3 rounded-2xl border border-border bg-surface p-4"
    >
      <div className="size-14 animate-pulse rounded-[22%] bg-slate-200 dark:bg-slate-700" />
      <div className="h-3 w-4/5 animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
      <div className="h-3 w-1/2 animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
      <div className="mt-auto flex w-full justify-between">
        <div className="h-4 w-10 animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
        <div className="h-4 w-14 animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
      </div>
    </div>
  );
}

/** Grey cards in the product grid's shape, shown while a catalogue is on its way. */
export function CardGridSkeleton({ count = 10 }: { count?: number }) {
  return (
    <div aria-busy="true" aria-hidden className={CARD_GRID_CLASS}>
      {Array.from({ length: count }, (_, index) => (
        <PlaceholderCard key={index} delay={index * CARD_STAGGER_MS} />
      ))}
    </div>
  );
}
