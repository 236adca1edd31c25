import type { ReactNode } from 'react';

/** The column the screens sit in, beside the desktop sidebar and below the title bar. */
export function SiteColumn({ children }: { children: ReactNode }) {
  return (
    <div className="site-column flex min-h-dvh flex-col">
      <div className="site-chrome-navbar" />
      <main className="site-main mx-auto w-full max-w-[88rem] flex-1 px-4 py-6 sm:px-6">
        {children}
      </main>
      <div className="site-chrome-footer" />
    </div>
  );
}
