import { ArrowRight, CircleAlert, CircleCheck, Download, LoaderCircle } from 'lucide-react';
import { useId, useState } from 'react';
import { stripPercent } from '../chrome/downloadProgress';
import { useTexts } from '../i18n/LocaleProvider';
import { LocaleLink } from '../nav';
import { usePlatform } from '../platform';
import { checkForUpdate, DOWNLOAD_ROUTE } from './check';
import { canAutoInstall, startInstall } from './install';
import { resetInstallProgress, useInstallProgress, useUpdateState } from './updateState';
import { formatVersion } from './version';

type LocalInstall = 'idle' | 'installing' | 'started' | 'permission' | 'failed';
type IconKind = 'checking' | 'available' | 'current' | 'alert';

// The Android installer plug-in says this when installs from unknown sources are not allowed.
const NEED_PERMISSION = 'NEED_INSTALL_PERMISSION';

const buttonClass =
  'inline-flex h-10 items-center justify-center gap-2 rounded-lg px-4 text-sm font-medium ' +
  'transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 ' +
  'focus-visible:outline-[var(--accent)] disabled:cursor-not-allowed disabled:opacity-70';
const primaryClass =
  `${buttonClass} bg-slate-900 text-white hover:bg-slate-800 ` +
  'dark:bg-amber-500 dark:text-slate-950 dark:hover:bg-amber-400';
const secondaryClass =
  `${buttonClass} border border-[var(--border)] text-[var(--foreground)] ` +
  'hover:bg-black/5 dark:hover:bg-white/10';

const messageTone: Record<LocalInstall, string> = {
  idle: '',
  installing: '',
  started: 'text-emerald-700 dark:text-emerald-400',
  permission: 'text-amber-800 dark:text-amber-300',
  failed: 'text-red-700 dark:text-red-400',
};

const messageKey: Partial<Record<LocalInstall, string>> = {
  started: 'installStarted',
  permission: 'installPermission',
  failed: 'installFailed',
};

function StatusIcon({ kind }: { kind: IconKind }) {
  const tile =
    kind === 'available'
      ? 'bg-amber-100 text-amber-800 dark:bg-amber-900/50 dark:text-amber-300'
      : kind === 'current'
        ? 'bg-emerald-100 text-emerald-700 dark:bg-emerald-900/50 dark:text-emerald-300'
        : kind === 'alert'
          ? 'bg-red-100 text-red-700 dark:bg-red-900/50 dark:text-red-300'
          : 'bg-black/5 text-[var(--muted)] dark:bg-white/10';
  const Icon =
    kind === 'available'
      ? Download
      : kind === 'current'
        ? CircleCheck
        : kind === 'alert'
          ? CircleAlert
          : LoaderCircle;
  return (
    <span
      aria-hidden
      data-icon={kind}
      className={`flex h-10 w-10 shrink-0 items-center justify-center rounded-xl ${tile}`}
    >
      <Icon size={20} className={kind === 'checking' ? 'motion-safe:animate-spin' : ''} />
    </span>
  );
}

/** The bytes of the running download as a bar, while the host reports them. */
function InstallProgressBar({ label }: { label: string }) {
  const progress = useInstallProgress();
  if (!progress.active) return null;
  const percent = stripPercent(progress);
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent === null ? undefined : Math.round(percent)}
      className="h-1.5 overflow-hidden rounded-full bg-black/10 dark:bg-white/10"
    >
      <div
        className={`h-full rounded-full bg-[var(--accent)] ${percent === null ? 'motion-safe:animate-pulse' : ''}`}
        style={{ width: percent === null ? '100%' : `${percent}%` }}
      />
    </div>
  );
}

/**
 * The update panel at the end of the account screen, only inside a native app: what runs, what
 * the service offers, and either a one-press install or the way to the download page.
 */
export function UpdateCard() {
  const { isNativeApp } = usePlatform();
  const t = useTexts('appUpdate');
  const update = useUpdateState();
  const [install, setInstall] = useState<LocalInstall>('idle');
  const titleId = useId();
  if (!isNativeApp) return null;

  const waiting = update.status === 'checking' || update.status === 'idle';
  const checking = update.status === 'checking';
  const url = update.downloadUrl?.startsWith('http') ? update.downloadUrl : '';
  // After a failed attempt the download page is the honest offer, not another try.
  const canInstall = url !== '' && canAutoInstall() && install !== 'failed';
  const installing = install === 'installing';

  let icon: IconKind = 'alert';
  if (waiting) icon = 'checking';
  else if (update.updateAvailable) icon = 'available';
  else if (update.status === 'current') icon = 'current';

  let statusLine = t('unsupported');
  if (waiting) statusLine = t('checking');
  else if (update.updateAvailable) {
    statusLine = t('available', { version: update.latest ? formatVersion(update.latest) : '' });
  } else if (update.status === 'current') statusLine = t('upToDate');
  else if (update.status === 'error') statusLine = t('error');

  const onInstall = () => {
    if (!url || installing) return;
    setInstall('installing');
    startInstall(url).then(
      () => setInstall('started'),
      (error: unknown) => {
        resetInstallProgress();
        const message = error instanceof Error ? error.message : String(error);
        setInstall(message.includes(NEED_PERMISSION) ? 'permission' : 'failed');
      },
    );
  };

  const message = messageKey[install];
  return (
    <section
      aria-labelledby={titleId}
      data-update-card=""
      className="mt-6 max-w-xl rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-5 text-[var(--foreground)] shadow-sm"
    >
      <div className="flex items-center gap-3">
        <StatusIcon kind={icon} />
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2">
            <h2 id={titleId} className="text-base font-semibold">
              {t('title')}
            </h2>
            {update.updateAvailable && (
              <span aria-hidden data-red-dot="" className="h-2 w-2 rounded-full bg-red-500" />
            )}
            <span className="rounded-full bg-black/5 px-2 py-0.5 text-xs tabular-nums text-slate-700 dark:bg-white/10 dark:text-slate-300">
              v{formatVersion(update.current)}
            </span>
          </div>
          <p data-update-status="" className="mt-0.5 text-sm text-[var(--muted)]">
            {statusLine}
          </p>
        </div>
      </div>

      {update.updateAvailable && (
        <div className="mt-4 space-y-2">
          <p className="flex items-center gap-2 text-sm tabular-nums">
            <s className="text-[var(--muted)]">{formatVersion(update.current)}</s>
            <ArrowRight aria-hidden size={14} />
            <span className="font-semibold">{formatVersion(update.latest)}</span>
          </p>
          {update.notes && (
            // Release notes come from the service: shown as plain text, line breaks kept.
            <p data-release-notes="" className="whitespace-pre-line text-sm text-[var(--muted)]">
              {update.notes}
            </p>
          )}
        </div>
      )}

      <div className="mt-4 grid grid-cols-2 gap-2">
        {update.updateAvailable &&
          (canInstall ? (
            <button
              type="button"
              onClick={onInstall}
              disabled={installing}
              aria-busy={installing || undefined}
              className={primaryClass}
            >
              {installing ? (
                <LoaderCircle aria-hidden size={16} className="motion-safe:animate-spin" />
              ) : (
                <Download aria-hidden size={16} />
              )}
              {installing ? t('installing') : t('installNow')}
            </button>
          ) : (
            <LocaleLink href={DOWNLOAD_ROUTE} className={primaryClass}>
              <Download aria-hidden size={16} />
              {t('download')}
            </LocaleLink>
          ))}
        <button
          type="button"
          onClick={() => void checkForUpdate()}
          disabled={checking}
          className={`${secondaryClass} ${update.updateAvailable ? '' : 'col-span-2'}`}
        >
          {checking ? t('checking') : t('checkNow')}
        </button>
      </div>

      {installing && (
        <div className="mt-3">
          <InstallProgressBar label={t('installing')} />
        </div>
      )}

      <p
        role="status"
        aria-live="polite"
        data-install-message=""
        className={`mt-3 min-h-5 text-sm ${messageTone[install]}`}
      >
        {message ? t(message) : ''}
      </p>
    </section>
  );
}
