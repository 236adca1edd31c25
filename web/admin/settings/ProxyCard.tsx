import { useState } from 'react';
import type { ProxyScopes } from '../../core/rpc/contract/settings';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { adminFetch } from '../rpc/adminFetch';
import { useAdminTexts } from '../i18n/AdminMessages';
import { Field, Toggle } from '../ui/DialogFrame';
import { primaryButtonClass } from '../ui/styles';
import { TextAreaField } from './TextAreaField';
import { proxyFormOf, proxyToSend, splitPool, type ProxyForm } from './proxyRules';

const SCOPES: Array<[keyof ProxyScopes, string]> = [
  ['accsmarket', 'proxyScopeAccsmarket'],
  ['buyaccs', 'proxyScopeBuyaccs'],
  ['pet', 'proxyScopePet'],
  ['agent', 'proxyScopeAgent'],
  ['translate', 'proxyScopeTranslate'],
  ['payment', 'proxyScopePayment'],
  ['skill_import', 'proxyScopeSkillImport'],
];

const SOURCES = {
  settings: 'proxySourceSettings',
  env: 'proxySourceEnv',
  mixed: 'proxySourceMixed',
};

/** The body of the proxy card: master switch, scopes, pool, limits and the source. */
export function ProxyForm() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const config = rpc.settings.getProxyConfig.useQuery();
  const save = rpc.settings.setProxyConfig.useMutation();
  // The defaults until the stored values arrive; once anything is typed, the typed form rules.
  const [typed, setTyped] = useState<ProxyForm | null>(null);
  const form = typed ?? proxyFormOf(config.data);
  const set = (patch: Partial<ProxyForm>) => setTyped({ ...form, ...patch });

  const submit = async () => {
    const input = proxyToSend(form);
    if (!input) {
      toast.error(t('proxySaveFail'));
      return;
    }
    try {
      await save.mutateAsync(input);
      await utils.settings.getProxyConfig.invalidate();
      toast.success(t('proxySaved'));
    } catch {
      toast.error(t('proxySaveFail'));
      return;
    }
    // Only a hint to drop cached proxy state; the settings are already stored.
    adminFetch('/api/admin/proxy/invalidate', { method: 'POST' }).catch((error: unknown) =>
      console.warn('proxy invalidate hint failed', error),
    );
  };

  const lines = Math.min(20, Math.max(4, form.pool.split('\n').length));
  const source = config.data?.source;
  return (
    <div className="space-y-4">
      <div>
        <Toggle
          label={t('proxyEnableLabel')}
          checked={form.enabled}
          onChange={(enabled) => set({ enabled })}
        />
        <p className="mt-1 text-xs text-[var(--muted)]">{t('proxyEnableDesc')}</p>
      </div>
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold">{t('proxyScopeTitle')}</legend>
        <p className="text-xs text-[var(--muted)]">{t('proxyScopeDesc')}</p>
        <div className="grid gap-3 md:grid-cols-2">
          {SCOPES.map(([scope, label]) => (
            <div key={scope}>
              <Toggle
                label={t(label)}
                checked={form.scopes[scope]}
                onChange={(on) => set({ scopes: { ...form.scopes, [scope]: on } })}
              />
              <p className="mt-1 text-xs text-[var(--muted)]">{t(`${label}Desc`)}</p>
            </div>
          ))}
        </div>
      </fieldset>
      <TextAreaField
        label={t('proxyPoolLabel')}
        rows={lines}
        value={form.pool}
        onChange={(pool) => set({ pool })}
        hint={
          <>
            <p className="text-xs text-[var(--muted)]">{t('proxyPoolDesc')}</p>
            {config.isSuccess && splitPool(form.pool).length === 0 && (
              <p className="text-xs text-[var(--muted)]">{t('proxyEmptyHint')}</p>
            )}
          </>
        }
      />
      <div className="grid gap-3 md:grid-cols-3">
        <Field
          label={t('proxyCooldownLabel')}
          type="number"
          value={form.cooldownMs}
          onChange={(cooldownMs) => set({ cooldownMs })}
        />
        <Field
          label={t('proxyMaxFailuresLabel')}
          type="number"
          value={form.maxFailures}
          onChange={(maxFailures) => set({ maxFailures })}
        />
        <div>
          <Field
            label={t('proxyCf1106RetriesLabel')}
            type="number"
            value={form.cf1106MaxRetries}
            onChange={(cf1106MaxRetries) => set({ cf1106MaxRetries })}
          />
          <p className="mt-1 text-xs text-[var(--muted)]">{t('proxyCf1106RetriesDesc')}</p>
        </div>
      </div>
      <div className="flex items-center gap-3">
        <span className="text-xs text-[var(--muted)]">
          {config.isLoading ? '…' : source ? t(SOURCES[source]) : ''}
        </span>
        <button
          type="button"
          className={`${primaryButtonClass} ml-auto`}
          disabled={save.isPending}
          onClick={() => void submit()}
        >
          {t('proxySaveBtn')}
        </button>
      </div>
    </div>
  );
}
