import { rpc } from '../../core/rpc/hooks';
import { ModelAssignment } from '../ai/ModelAssignment';
import { useAdminTexts } from '../i18n/AdminMessages';
import { Collapsible } from './Collapsible';
import { ProxyForm } from './ProxyCard';
import { SettingsEditor } from './SettingsEditor';
import { AgentCard, SwitchCards } from './SwitchCards';

function Skeleton() {
  return (
    <div aria-busy="true" className="space-y-3">
      {[0, 1, 2, 3].map((at) => (
        <div key={at} className="h-24 animate-pulse rounded-xl bg-black/5 dark:bg-white/10" />
      ))}
    </div>
  );
}

/** The "settings" panel: site switches, proxy, AI cards and the raw settings editor. */
export default function SettingsScreen() {
  const t = useAdminTexts();
  const all = rpc.settings.getAll.useQuery();
  return (
    <div className="space-y-4">
      <header>
        <h1 className="text-xl font-semibold">{t('settingsTitle')}</h1>
        <p className="text-sm text-[var(--muted)]">{t('settingsDesc')}</p>
      </header>
      {all.data ? (
        <>
          <SwitchCards snapshot={all.data} />
          <Collapsible title={t('proxyTitle')} desc={t('proxyDesc')}>
            <ProxyForm />
          </Collapsible>
          <AgentCard snapshot={all.data} />
          <Collapsible title={t('modelAssignTitle')}>
            <ModelAssignment />
          </Collapsible>
          <Collapsible title={t('currentSettings')}>
            <SettingsEditor snapshot={all.data} />
          </Collapsible>
        </>
      ) : all.isError ? (
        <p role="alert" className="text-sm text-orange-700 dark:text-orange-400">
          {t('settingsFail')}
        </p>
      ) : (
        <Skeleton />
      )}
    </div>
  );
}
