import { Download } from 'lucide-react';
import { useState } from 'react';
import { useTexts } from '../i18n/LocaleProvider';
import { LocaleLink } from '../nav';
import { canAutoInstall, startInstall } from '../update/install';
import { resetInstallProgress, useUpdateState } from '../update/updateState';
import { formatVersion } from '../update/version';
import { Hint } from './Hint';
import { accentTextClass, sidebarControlClass } from './sidebarStyles';
import { PATHS } from '../nav/paths';

type InstallState = 'idle' | 'installing' | 'started' | 'failed';

function RedDot() {
  return <span aria-hidden className="h-2 w-2 shrink-0 rounded-full bg-red-500" />;
}

/**
 * The sidebar's update entry: a one-press install when the host can do it, otherwise (and after
 * a failed attempt) a link to the account page, where the update card explains more.
 */
export function UpdateEntry({ collapsed }: { collapsed: boolean }) {
  const t = useTexts('appUpdate');
  const update = useUpdateState();
  const [state, setState] = useState<InstallState>('idle');
  const url = update.downloadUrl?.startsWith('http') ? update.downloadUrl : '';
  const canInstall = update.updateAvailable && url !== '' && canAutoInstall() && state !== 'failed';

  if (canInstall) {
    const busy = state === 'installing' || state === 'started';
    const label = busy ? t('installing') : t('installNow');
    const install = () => {
      if (busy) return;
      setState('installing');
      startInstall(url).then(
        () => setState('started'),
        () => {
          resetInstallProgress();
          setState('failed');
        },
      );
    };
    return (
      <Hint label={label} enabled={collapsed}>
        <button
          type="button"
          onClick={install}
          disabled={busy}
          aria-label={collapsed ? label : undefined}
          className={`${sidebarControlClass} w-full font-medium ${accentTextClass} disabled:opacity-60`}
        >
          <Download aria-hidden size={16} className={`shrink-0 ${busy ? 'animate-bounce' : ''}`} />
          {!collapsed && <span className="truncate">{label}</span>}
        </button>
      </Hint>
    );
  }

  const title = t('title');
  return (
    <Hint label={title} enabled={collapsed}>
      <LocaleLink
        href={PATHS.account}
        aria-label={collapsed ? title : undefined}
        className={`${sidebarControlClass} relative w-full`}
      >
        <Download aria-hidden size={16} className="shrink-0" />
        {!collapsed && <span className="truncate">{title}</span>}
        {update.updateAvailable ? (
          <span className={collapsed ? 'absolute right-2 top-2' : 'ml-auto'}>
            <RedDot />
          </span>
        ) : (
          !collapsed &&
          update.current && (
            <span className="ml-auto text-xs tabular-nums">v{formatVersion(update.current)}</span>
          )
        )}
      </LocaleLink>
    </Hint>
  );
}
