import { X } from 'lucide-react';
import { useId } from 'react';
import type { Texts } from '../../i18n/LocaleProvider';
import type { IdentityCheck } from './chatState';
import type { IdentityCheckFlow } from './identityCheck';

const link =
  'self-start rounded text-xs text-amber-800 underline-offset-2 hover:underline ' +
  'focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:text-amber-400';

/** Asks for an order number, or a mailed code, before the assistant shows order details. */
export function IdentityCheckPanel({
  check,
  flow,
  t,
}: {
  check: IdentityCheck;
  flow: IdentityCheckFlow;
  t: Texts;
}) {
  const titleId = useId();
  const code = check.mode === 'code';
  const hint = code && check.email ? t('verifyCodeSent', { email: check.email }) : t('verifyHint');
  const placeholder = t(code ? 'verifyCodePh' : 'verifyOrderPh');
  return (
    <form
      aria-labelledby={titleId}
      onSubmit={(event) => {
        event.preventDefault();
        void flow.submit(t('verifyAutoAsk'));
      }}
      className="mx-3 mb-2 flex flex-col gap-2 rounded-xl border border-[var(--border)] bg-black/[0.03] p-3 text-sm dark:bg-white/5"
    >
      <div className="flex items-center justify-between">
        <h3 id={titleId} className="font-medium">
          {t('verifyTitle')}
        </h3>
        <button
          type="button"
          aria-label={t('verifyClose')}
          onClick={() => flow.close()}
          className="rounded p-0.5 text-[var(--muted)] hover:text-[var(--foreground)] focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
        >
          <X aria-hidden size={16} />
        </button>
      </div>
      <p className="text-xs text-[var(--muted)]">{hint}</p>
      <div className="flex gap-2">
        <input
          value={check.field}
          onChange={(event) => flow.setField(event.target.value)}
          placeholder={placeholder}
          aria-label={placeholder}
          inputMode={code ? 'numeric' : 'text'}
          autoComplete={code ? 'one-time-code' : 'off'}
          className="min-w-0 flex-1 rounded-lg border border-[var(--border)] bg-[var(--surface)] px-2 py-1.5 focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
        />
        <button
          type="submit"
          disabled={check.busy}
          className="rounded-lg bg-[var(--accent)] px-3 py-1.5 font-medium text-slate-950 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-[var(--accent)] disabled:opacity-60"
        >
          {t('verifySubmit')}
        </button>
      </div>
      {check.error && (
        <p role="alert" className="text-xs text-red-600 dark:text-red-400">
          {t(check.error === 'mismatch' ? 'verifyMismatch' : 'verifyCodeFail')}
        </p>
      )}
      {code ? (
        <button type="button" className={link} onClick={() => flow.switchToOrder()}>
          {t('verifyUseOrder')}
        </button>
      ) : (
        <button type="button" className={link} onClick={() => void flow.switchToCode()}>
          {t('verifyUseCode')}
        </button>
      )}
    </form>
  );
}
