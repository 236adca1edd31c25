import { ChevronDown } from 'lucide-react';
import { useId, useState } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { readFaq, type FaqEntry } from './categoryRules';

function FaqItem({ entry }: { entry: FaqEntry }) {
  const [open, setOpen] = useState(false);
  const answerId = useId();
  return (
    <li className="rounded-xl border border-border bg-surface">
      <h3>
        <button
          type="button"
          aria-expanded={open}
          aria-controls={answerId}
          onClick={() => setOpen((was) => !was)}
          className="flex w-full items-center justify-between gap-3 rounded-xl px-4 py-3 text-left text-sm font-medium focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
        >
          <span>{entry.q}</span>
          <ChevronDown
            aria-hidden
            className={`size-4 shrink-0 text-muted transition-transform ${open ? 'rotate-180' : ''}`}
          />
        </button>
      </h3>
      <div id={answerId} hidden={!open} className="px-4 pb-3 text-sm text-muted">
        {entry.a}
      </div>
    </li>
  );
}

/** The category page's questions, each opened on its own; nothing when the language has none. */
export function CategoryFaq() {
  const t = useTexts('category');
  const entries = readFaq(t.raw('faq'));
  if (entries.length === 0) return null;
  return (
    <section aria-labelledby="category-faq-heading" className="flex flex-col gap-3">
      <h2 id="category-faq-heading" className="text-lg font-semibold">
        {t('faqTitle')}
      </h2>
      <ul className="flex flex-col gap-2">
        {entries.map((entry, index) => (
          <FaqItem key={index} entry={entry} />
        ))}
      </ul>
    </section>
  );
}
