import { useState } from 'react';
import type { AiProvider } from '../../core/rpc/contract/settings';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { LabelledSelect } from '../catalogue/dialogs/Facts';
import { useAdminTexts } from '../i18n/AdminMessages';
import { DialogFrame, Field } from '../ui/DialogFrame';
import {
  COOLDOWN_CHOICES,
  EMPTY_FORM,
  FAILURE_CHOICES,
  formOf,
  modelList,
  PRESETS,
  providerInput,
  suggestedModels,
  toggledModel,
  withFormat,
  withPreset,
  type PresetKey,
  type ProviderForm,
} from './providerRules';

const PRESET_LABELS: Record<PresetKey, string | null> = {
  deepseek: 'DeepSeek',
  minimax: 'MiniMax',
  xiaomi: null,
  'xiaomi-tp': 'Xiaomi (Token Plan)',
  anthropic: 'Anthropic',
  custom: null,
};

function NumberChoice(props: {
  label: string;
  value: string;
  choices: readonly number[];
  onChange: (value: string) => void;
}) {
  return (
    <LabelledSelect label={props.label} value={props.value} onChange={props.onChange}>
      {props.choices.map((n) => (
        <option key={n} value={String(n)}>
          {n}
        </option>
      ))}
    </LabelledSelect>
  );
}

function ModelChoices(props: { form: ProviderForm; onToggle: (model: string) => void }) {
  const chosen = modelList(props.form.models);
  return (
    <div className="flex flex-wrap gap-1.5">
      {suggestedModels(props.form).map((model) => {
        const on = chosen.includes(model);
        return (
          <button
            key={model}
            type="button"
            aria-pressed={on}
            onClick={() => props.onToggle(model)}
            className={
              'rounded-full border px-2 py-0.5 font-mono text-xs focus-visible:outline-2 ' +
              'focus-visible:outline-[var(--accent)] ' +
              (on
                ? 'border-emerald-600 bg-emerald-50 text-emerald-800 dark:border-emerald-400 dark:bg-emerald-900/40 dark:text-emerald-200'
                : 'border-[var(--border)] text-[var(--muted)]')
            }
          >
            {model}
          </button>
        );
      })}
    </div>
  );
}

/**
 * Adds a provider (`editing` null) or edits one. The stored key never comes back, so the key
 * field starts empty and a blank field keeps the stored key.
 */
export function ProviderDialog(props: { editing: AiProvider | null; onClose: () => void }) {
  const { editing, onClose } = props;
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const add = rpc.settings.addProvider.useMutation();
  const update = rpc.settings.updateProvider.useMutation();
  const [form, setForm] = useState<ProviderForm>(() => (editing ? formOf(editing) : EMPTY_FORM));
  const patch = (change: Partial<ProviderForm>) => setForm((now) => ({ ...now, ...change }));
  const busy = add.isPending || update.isPending;

  const save = async () => {
    const key = form.apiKey.trim();
    if (!editing && !key) {
      toast.error(t('agentConfigKeyRequired'));
      return;
    }
    const fields = providerInput(form, editing);
    try {
      if (editing) {
        await update.mutateAsync(
          key ? { id: editing.id, ...fields, apiKey: key } : { id: editing.id, ...fields },
        );
      } else {
        await add.mutateAsync({ ...fields, apiKey: key });
      }
      toast.success(t('agentConfigSaved'));
      onClose();
    } catch {
      toast.error(t('settingsFail'));
      return;
    }
    await utils.settings.getProviders.invalidate();
  };

  const keyPlaceholder = editing
    ? t('agentConfigKeyKeep', { mask: '*'.repeat(editing.apiKeyLength) })
    : t('agentConfigKeyHint');

  return (
    <DialogFrame
      title={t(editing ? 'agentConfigEdit' : 'agentConfigAdd')}
      confirm={t('agentConfigSave')}
      busy={busy}
      wide
      onConfirm={() => void save()}
      onClose={onClose}
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <LabelledSelect
          label={t('agentConfigProvider')}
          value={form.preset}
          onChange={(key) => setForm((now) => withPreset(now, key as PresetKey))}
        >
          {PRESETS.map((preset) => (
            <option key={preset.key} value={preset.key}>
              {PRESET_LABELS[preset.key] ??
                t(preset.key === 'xiaomi' ? 'agentConfigXiaomiPayg' : 'agentConfigCustom')}
            </option>
          ))}
        </LabelledSelect>
        <Field
          label={t('agentConfigTitle')}
          value={form.name}
          placeholder={t('agentConfigNamePlaceholder')}
          onChange={(name) => patch({ name, preset: 'custom' })}
        />
        <LabelledSelect
          label={t('agentConfigFormat')}
          value={form.format}
          onChange={(format) => setForm((now) => withFormat(now, format as ProviderForm['format']))}
        >
          <option value="openai">OpenAI</option>
          <option value="anthropic">Anthropic</option>
        </LabelledSelect>
        <Field
          label={t('agentConfigBaseURL')}
          value={form.baseURL}
          placeholder="https://"
          onChange={(baseURL) => patch({ baseURL })}
        />
      </div>
      <Field
        label={t('agentConfigModels')}
        value={form.models}
        onChange={(models) => patch({ models })}
      />
      <p className="text-xs text-[var(--muted)]">{t('agentConfigModelsHint')}</p>
      <ModelChoices
        form={form}
        onToggle={(model) =>
          setForm((now) => ({ ...now, models: toggledModel(now.models, model) }))
        }
      />
      <Field
        label={t('agentConfigAPIKey')}
        type="password"
        value={form.apiKey}
        placeholder={keyPlaceholder}
        onChange={(apiKey) => patch({ apiKey })}
      />
      <div className="grid gap-3 sm:grid-cols-3">
        <LabelledSelect
          label={t('agentConfigCurrency')}
          value={form.currency}
          onChange={(currency) => patch({ currency: currency as ProviderForm['currency'] })}
        >
          <option value="$">{t('agentConfigCurrencyUsd')}</option>
          <option value="¥">{t('agentConfigCurrencyCny')}</option>
        </LabelledSelect>
        <NumberChoice
          label={t('agentConfigMaxFailures')}
          value={form.maxFailures}
          choices={FAILURE_CHOICES}
          onChange={(maxFailures) => patch({ maxFailures })}
        />
        <NumberChoice
          label={t('agentConfigCooldown')}
          value={form.cooldownSeconds}
          choices={COOLDOWN_CHOICES}
          onChange={(cooldownSeconds) => patch({ cooldownSeconds })}
        />
      </div>
    </DialogFrame>
  );
}
