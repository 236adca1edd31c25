// The effects card: master switch, reset, and the celebration, weather and trigger tabs.
import { Tabs } from 'radix-ui';
import { useState } from 'react';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { tabListClass, tabTriggerClass } from '../products/ui';
import { Collapsible } from '../settings/Collapsible';
import { ConfirmDialog, Toggle } from '../ui/DialogFrame';
import { secondaryButtonClass } from '../ui/styles';
import { CelebrationTab } from './CelebrationTab';
import { hintClass, Placeholder, useSaveStep } from './petShared';
import { TriggersTab } from './TriggersTab';
import { WeatherTab } from './WeatherTab';

export function FxCard() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const query = rpc.settings.getFxConfig.useQuery();
  const setEnabled = rpc.settings.setFxEnabled.useMutation();
  const reset = rpc.settings.resetFx.useMutation();
  const save = useSaveStep();
  const [tab, setTab] = useState('celebration');
  const [confirmReset, setConfirmReset] = useState(false);
  const refresh = () => utils.settings.getFxConfig.invalidate();
  const config = query.data;
  const master = config?.master ?? true;
  return (
    <Collapsible title={t('fxTitle')} desc={t('fxDesc')}>
      {!config ? (
        <Placeholder count={2} />
      ) : (
        <div className="space-y-3">
          <div>
            <Toggle
              label={t('fxMasterLabel')}
              checked={master}
              disabled={setEnabled.isPending}
              onChange={() =>
                void save(
                  () => setEnabled.mutateAsync({ enabled: !master }),
                  () => t(master ? 'fxMasterOff' : 'fxMasterOn'),
                  refresh,
                )
              }
            />
            <p className={hintClass}>{t('fxMasterHint')}</p>
          </div>
          <Tabs.Root value={tab} onValueChange={setTab}>
            <div className="flex flex-wrap items-center justify-between gap-2">
              <Tabs.List className={tabListClass} aria-label={t('fxTitle')}>
                <Tabs.Trigger value="celebration" className={tabTriggerClass}>
                  {t('fxTabCelebration')}
                </Tabs.Trigger>
                <Tabs.Trigger value="weather" className={tabTriggerClass}>
                  {t('fxTabWeather')}
                </Tabs.Trigger>
                <Tabs.Trigger value="triggers" className={tabTriggerClass}>
                  {t('fxTabTriggers')}
                </Tabs.Trigger>
              </Tabs.List>
              <button
                type="button"
                className={secondaryButtonClass}
                onClick={() => setConfirmReset(true)}
              >
                {t('fxResetAll')}
              </button>
            </div>
            <Tabs.Content value="celebration" className="mt-3">
              <CelebrationTab config={config} />
            </Tabs.Content>
            <Tabs.Content value="weather" className="mt-3">
              <WeatherTab config={config} />
            </Tabs.Content>
            <Tabs.Content value="triggers" className="mt-3">
              <TriggersTab config={config} />
            </Tabs.Content>
          </Tabs.Root>
        </div>
      )}
      {confirmReset && (
        <ConfirmDialog
          title={t('fxResetAll')}
          lines={[t('fxConfirmReset')]}
          confirm={t('fxResetAll')}
          onClose={() => setConfirmReset(false)}
          onConfirm={() =>
            void save(
              () => reset.mutateAsync({ scope: 'all' }),
              () => t('fxResetDone'),
              refresh,
            )
          }
        />
      )}
    </Collapsible>
  );
}
