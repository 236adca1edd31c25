import { useLocale } from '../i18n/LocaleProvider';
import { useInstallProgress } from '../update/updateState';
import { stripPercent } from './downloadProgress';
import { pickLabel } from './routeRules';

/** A thin bar along the top edge of the window while an update downloads. */
export function DownloadStrip() {
  const progress = useInstallProgress();
  const { locale } = useLocale();
  if (!progress.active) return null;
  const percent = stripPercent(progress);
  return (
    <div
      role="progressbar"
      aria-label={pickLabel(locale, '正在下载更新', 'Downloading update')}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent === null ? undefined : Math.round(percent)}
      className="pointer-events-none fixed inset-x-0 top-0 z-[60] h-[3px]"
    >
      <div
        className={`h-full bg-[var(--accent)] transition-[width] duration-200 ${
          percent === null ? 'animate-pulse' : ''
        }`}
        style={{ width: percent === null ? '100%' : `${percent}%` }}
      />
    </div>
  );
}
