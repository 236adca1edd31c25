import { SearchX } from 'lucide-react';
import type { ReactNode } from 'react';

/** The dark banner that heads the look-up and order pages, the same in both themes. */
export function DarkHeader({
  lead,
  label,
  heading,
  level = 1,
  children,
}: {
  /** Above everything else, such as a link back to where the page was reached from. */
  lead?: ReactNode;
  label?: string;
  heading: ReactNode;
  /** 2 where the page already has its own top heading. */
  level?: 1 | 2;
  children?: ReactNode;
}) {
  const Heading = level === 1 ? 'h1' : 'h2';
  return (
    <div className="relative overflow-hidden rounded-2xl bg-slate-900 px-6 py-6 text-white shadow-sm ring-1 ring-white/10">
      <div
        aria-hidden
        className="pointer-events-none absolute -top-16 -right-10 h-48 w-48 rounded-full bg-amber-500/20 blur-3xl"
      />
      {lead}
      {label && (
        <p className="text-xs font-medium tracking-wide text-amber-300 uppercase">{label}</p>
      )}
      <Heading className="mt-1 text-2xl font-semibold tracking-tight">{heading}</Heading>
      {children}
    </div>
  );
}

/** A pulsing stand-in while an order is on its way. */
export function PlaceholderCard() {
  return (
    <div
      aria-busy="true"
      data-testid="order-placeholder"
      className="h-72 animate-pulse rounded-2xl border border-border bg-surface"
    >
      <div className="m-5 h-4 w-1/3 rounded bg-border" />
      <div className="mx-5 mt-6 h-3 w-2/3 rounded bg-border" />
      <div className="mx-5 mt-3 h-3 w-1/2 rounded bg-border" />
    </div>
  );
}

export function ErrorCard({ text, children }: { text: string; children?: ReactNode }) {
  return (
    <div
      role="alert"
      className="flex flex-col items-center gap-3 rounded-2xl border border-border bg-surface px-6 py-10 text-center"
    >
      <SearchX aria-hidden size={32} className="text-muted" />
      <p className="font-medium">{text}</p>
      {children}
    </div>
  );
}
