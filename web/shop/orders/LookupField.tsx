import { Search } from 'lucide-react';
import { useId, type FormEvent } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { LocaleLink, useAppRouter } from '../../core/nav';

export interface LookupFieldProps {
  label: string;
  description: string;
  placeholder: string;
  type: 'email' | 'text';
  value: string;
  onChange: (value: string) => void;
  /** Where "Search" leads; null while the text cannot be looked up. */
  href: string | null;
  /** A line under the field saying what is wrong with the text. */
  error?: string;
}

const actionClass =
  'inline-flex items-center justify-center gap-1.5 rounded-lg px-4 py-2 text-sm font-medium focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none';

/** One look-up form: a field, "Search" that opens the order page, and "Reset". */
export function LookupField(props: LookupFieldProps) {
  const { label, description, placeholder, type, value, onChange, href, error } = props;
  const t = useTexts('order');
  const router = useAppRouter();
  const fieldId = useId();
  const errorId = useId();
  const descriptionId = useId();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (href) router.push(href);
  };

  return (
    <form onSubmit={submit} noValidate className="flex flex-col gap-3">
      <p id={descriptionId} className="text-sm text-muted">
        {description}
      </p>
      <label htmlFor={fieldId} className="text-sm font-medium">
        {label}
      </label>
      <input
        id={fieldId}
        type={type}
        value={value}
        placeholder={placeholder}
        autoComplete={type === 'email' ? 'email' : 'off'}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? `${descriptionId} ${errorId}` : descriptionId}
        onChange={(event) => onChange(event.target.value)}
        className="w-full rounded-lg border border-border bg-background px-3 py-2 text-sm placeholder:text-muted focus-visible:border-accent focus-visible:ring-2 focus-visible:ring-accent/40 focus-visible:outline-none"
      />
      {error && (
        <p id={errorId} className="text-xs text-red-600 dark:text-red-400">
          {error}
        </p>
      )}
      <div className="flex gap-2">
        {href ? (
          <LocaleLink
            href={href}
            className={`${actionClass} bg-slate-900 text-white hover:bg-slate-800 dark:bg-amber-500 dark:text-slate-950 dark:hover:bg-amber-400`}
          >
            <Search aria-hidden size={14} />
            {t('query')}
          </LocaleLink>
        ) : (
          <button
            type="button"
            disabled
            className={`${actionClass} cursor-not-allowed bg-slate-900/40 text-white dark:bg-amber-500/40 dark:text-slate-950`}
          >
            <Search aria-hidden size={14} />
            {t('query')}
          </button>
        )}
        <button
          type="button"
          onClick={() => onChange('')}
          className={`${actionClass} border border-border hover:bg-border/50`}
        >
          {t('reset')}
        </button>
      </div>
    </form>
  );
}
