import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminSession } from '../session/AdminSessionProvider';

const rowClass =
  'flex h-12 w-full items-center gap-3 px-4 text-left text-sm focus-visible:outline-2 focus-visible:outline-[var(--accent)]';

/** Who is signed in, with the ways to settings, back to the shop, and out. */
export function MobileAccount({
  onSettings,
  onStore,
  onSignOut,
}: {
  onSettings: () => void;
  onStore: () => void;
  onSignOut: () => void;
}) {
  const t = useAdminTexts();
  const { email } = useAdminSession();
  const initial = email ? email.charAt(0).toUpperCase() : 'A';
  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center gap-3 rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-4">
        <span
          aria-hidden
          className="grid h-12 w-12 place-items-center rounded-full bg-slate-900 text-lg font-semibold text-white dark:bg-slate-100 dark:text-slate-900"
        >
          {initial}
        </span>
        <div className="min-w-0">
          <p className="font-semibold">{t('m.adminRole')}</p>
          <p className="truncate text-sm text-[var(--muted)]">{email || '—'}</p>
        </div>
      </div>
      <ul className="divide-y divide-[var(--border)] overflow-hidden rounded-2xl border border-[var(--border)] bg-[var(--surface)]">
        <li>
          <button type="button" className={rowClass} onClick={onSettings}>
            <span aria-hidden>⚙️</span>
            {t('settings')}
          </button>
        </li>
        <li>
          <button type="button" className={rowClass} onClick={onStore}>
            <span aria-hidden>🏪</span>
            {t('m.backToStore')}
          </button>
        </li>
      </ul>
      <button
        type="button"
        onClick={onSignOut}
        className="h-11 rounded-xl border border-[var(--border)] bg-[var(--surface)] text-sm font-medium text-red-600 focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:text-red-400"
      >
        {t('m.signOut')}
      </button>
    </div>
  );
}
