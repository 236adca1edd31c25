import type { SettingsSnapshot } from '../../core/rpc/contract/settings';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { Toggle } from '../ui/DialogFrame';
import { ProviderList } from '../ai/ProviderList';
import { Collapsible } from './Collapsible';

type SwitchField =
  | 'auditMode'
  | 'customerServiceEnabled'
  | 'adsEnabled'
  | 'adsHomeEnabled'
  | 'adsDetailEnabled'
  | 'agentEnabled';

const DEFAULTS: Record<SwitchField, boolean> = {
  auditMode: false,
  customerServiceEnabled: true,
  adsEnabled: true,
  adsHomeEnabled: true,
  adsDetailEnabled: true,
  agentEnabled: false,
};

/** Press → the negated stored value; the switch shows the service's state, never a guess. */
function useSwitch(snapshot: SettingsSnapshot) {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const calls = {
    auditMode: rpc.settings.toggleAudit.useMutation(),
    customerServiceEnabled: rpc.settings.toggleCustomerService.useMutation(),
    adsEnabled: rpc.settings.toggleAdsEnabled.useMutation(),
    adsHomeEnabled: rpc.settings.toggleAdsHome.useMutation(),
    adsDetailEnabled: rpc.settings.toggleAdsDetail.useMutation(),
    agentEnabled: rpc.settings.toggleAgent.useMutation(),
  };
  const toasts: Record<SwitchField, string> = {
    auditMode: 'audit',
    customerServiceEnabled: 'customerService',
    adsEnabled: 'ads',
    adsHomeEnabled: 'ads',
    adsDetailEnabled: 'ads',
    agentEnabled: 'agent',
  };
  const value = (field: SwitchField) => snapshot[field] ?? DEFAULTS[field];
  const press = async (field: SwitchField) => {
    const enabled = !value(field);
    try {
      await calls[field].mutateAsync({ enabled });
      toast.success(t(`${toasts[field]}${enabled ? 'On' : 'Off'}`));
    } catch {
      toast.error(t('settingsFail'));
    } finally {
      await utils.settings.getAll.invalidate();
    }
  };
  return { value, press, pending: (field: SwitchField) => calls[field].isPending };
}

function SwitchLine(props: {
  label: string;
  desc: string;
  checked: boolean;
  disabled: boolean;
  onPress: () => void;
}) {
  return (
    <div>
      <Toggle
        label={props.label}
        checked={props.checked}
        disabled={props.disabled}
        onChange={props.onPress}
      />
      <p className="mt-1 text-xs text-[var(--muted)]">{props.desc}</p>
    </div>
  );
}

const cardClass = 'space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4';

/** The review-mode, customer-service and ads cards. */
export function SwitchCards({ snapshot }: { snapshot: SettingsSnapshot }) {
  const t = useAdminTexts();
  const sw = useSwitch(snapshot);
  const line = (field: SwitchField, label: string, desc: string) => (
    <SwitchLine
      label={t(label)}
      desc={t(desc)}
      checked={sw.value(field)}
      disabled={sw.pending(field)}
      onPress={() => void sw.press(field)}
    />
  );
  return (
    <>
      <section aria-label={t('auditMode')} className={cardClass}>
        <h2 className="text-base font-semibold">{t('auditMode')}</h2>
        {line('auditMode', 'auditModeToggle', 'auditModeDesc')}
      </section>
      <section aria-label={t('customerService')} className={cardClass}>
        <h2 className="text-base font-semibold">{t('customerService')}</h2>
        {line('customerServiceEnabled', 'customerServiceToggle', 'customerServiceDesc')}
      </section>
      <section aria-label={t('adsTitle')} className={cardClass}>
        <div>
          <h2 className="text-base font-semibold">{t('adsTitle')}</h2>
          <p className="text-xs text-[var(--muted)]">{t('adsDesc')}</p>
        </div>
        {line('adsEnabled', 'adsEnabledToggle', 'adsEnabledDesc')}
        <div className="grid gap-3 pl-4 md:grid-cols-2">
          {line('adsHomeEnabled', 'adsHomeToggle', 'adsHomeDesc')}
          {line('adsDetailEnabled', 'adsDetailToggle', 'adsDetailDesc')}
        </div>
      </section>
    </>
  );
}

/** The AI assistant card: its switch, then the provider list. */
export function AgentCard({ snapshot }: { snapshot: SettingsSnapshot }) {
  const t = useAdminTexts();
  const sw = useSwitch(snapshot);
  return (
    <Collapsible title={t('agentMode')} desc={t('agentModeDesc')}>
      <div className="space-y-3">
        <SwitchLine
          label={t('agentModeToggle')}
          desc={t('agentConfigDesc')}
          checked={sw.value('agentEnabled')}
          disabled={sw.pending('agentEnabled')}
          onPress={() => void sw.press('agentEnabled')}
        />
        <ProviderList />
      </div>
    </Collapsible>
  );
}
