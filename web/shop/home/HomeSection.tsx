import type { ReactNode } from 'react';

/** The home screen's column: header, ticker, filters and grid, one below the other. */
export function HomeSection({ children }: { children: ReactNode }) {
  return (
    <section data-screen="home" className="flex flex-col gap-6">
      {children}
    </section>
  );
}
