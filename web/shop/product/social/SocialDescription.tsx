import { ChevronDown } from 'lucide-react';
import { useId, useState } from 'react';
import { useTexts } from '../../../core/i18n/LocaleProvider';
import { ProductDescription } from '../ProductDescription';

interface SocialDescriptionProps {
  markdown: string;
  /** In the mobile shell the text starts clipped, with a toggle to read it whole. */
  collapsible: boolean;
}

/** The "Product Details" panel: the chosen type's text, else the product's. */
export function SocialDescription({ markdown, collapsible }: SocialDescriptionProps) {
  const t = useTexts('buy');
  const headingId = useId();
  const bodyId = useId();
  const [expanded, setExpanded] = useState(false);
  const empty = !markdown.trim();
  const clipped = collapsible && !expanded && !empty;
  return (
    <section
      aria-labelledby={headingId}
      className="rounded-2xl border border-border bg-surface p-5"
    >
      <h2 id={headingId} className="mb-2 text-lg font-semibold">
        {t('productDetail')}
      </h2>
      {empty ? (
        <p className="text-sm text-muted">{t('noIntro')}</p>
      ) : (
        <div id={bodyId} className={clipped ? 'relative max-h-48 overflow-hidden' : undefined}>
          <ProductDescription markdown={markdown} />
          {clipped && (
            <div
              aria-hidden="true"
              className="pointer-events-none absolute inset-x-0 bottom-0 h-16 bg-linear-to-t from-surface to-transparent"
            />
          )}
        </div>
      )}
      {collapsible && !empty && (
        <button
          type="button"
          aria-expanded={expanded}
          aria-controls={bodyId}
          onClick={() => setExpanded((open) => !open)}
          className="mt-3 flex w-full items-center justify-center gap-1 rounded-lg py-2 text-sm font-medium text-emerald-700 hover:bg-black/5 focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none dark:text-emerald-400 dark:hover:bg-white/10"
        >
          {expanded ? t('collapseDetail') : t('expandDetail')}
          <ChevronDown
            aria-hidden="true"
            className={`size-4 transition-transform ${expanded ? 'rotate-180' : ''}`}
          />
        </button>
      )}
    </section>
  );
}
