import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import type { HTMLAttributes } from 'react';

/** Only web addresses survive; anything else (javascript:, data:, relative paths) is dropped. */
export function safeWebUrl(url: string): string {
  return /^https?:\/\//i.test(url.trim()) ? url.trim() : '';
}

// Links open outside the page; a link whose address was dropped keeps its words as plain text.
const DEFAULT_COMPONENTS: Components = {
  a: ({ href, children }) =>
    href ? (
      <a
        href={href}
        target="_blank"
        rel="noopener noreferrer"
        className="text-emerald-700 underline underline-offset-2 dark:text-emerald-400"
      >
        {children}
      </a>
    ) : (
      <span>{children}</span>
    ),
  img: ({ src, alt }) =>
    typeof src === 'string' && src ? (
      <img src={src} alt={alt ?? ''} loading="lazy" className="my-3 max-w-full rounded-lg" />
    ) : null,
  h1: ({ children }) => <h3 className="mt-4 mb-2 text-lg font-semibold">{children}</h3>,
  h2: ({ children }) => <h3 className="mt-4 mb-2 text-base font-semibold">{children}</h3>,
  h3: ({ children }) => <h4 className="mt-3 mb-1.5 text-sm font-semibold">{children}</h4>,
  p: ({ children }) => <p className="my-2 leading-relaxed">{children}</p>,
  ul: ({ children }) => <ul className="my-2 list-disc pl-5">{children}</ul>,
  ol: ({ children }) => <ol className="my-2 list-decimal pl-5">{children}</ol>,
  code: ({ children }) => (
    <code className="rounded bg-black/5 px-1 py-0.5 text-[0.85em] dark:bg-white/10">
      {children}
    </code>
  ),
  table: ({ children }) => (
    <div className="my-3 overflow-x-auto">
      <table className="w-full border-collapse text-left text-xs">{children}</table>
    </div>
  ),
  th: ({ children }) => (
    <th className="border border-border px-2 py-1 font-semibold">{children}</th>
  ),
  td: ({ children }) => <td className="border border-border px-2 py-1">{children}</td>,
};

export interface SafeMarkdownProps extends Omit<HTMLAttributes<HTMLDivElement>, 'children'> {
  /** Markdown written by staff (GitHub flavour: tables, strike-through, task lists). */
  markdown: string;
  /**
   * Replaces the drawing of single elements. Addresses have been checked before any of these
   * sees them, so an override cannot bring back a dropped link or image.
   */
  components?: Components;
}

/**
 * Markdown from outside the page, drawn safely: raw HTML is never drawn, and links and images may
 * only point at web addresses.
 */
export function SafeMarkdown({ markdown, components, ...rest }: SafeMarkdownProps) {
  return (
    <div {...rest}>
      <Markdown
        remarkPlugins={[remarkGfm]}
        skipHtml
        urlTransform={safeWebUrl}
        components={components ? { ...DEFAULT_COMPONENTS, ...components } : DEFAULT_COMPONENTS}
      >
        {markdown}
      </Markdown>
    </div>
  );
}
