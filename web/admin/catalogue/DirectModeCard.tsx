import { useState } from 'react';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { primaryButtonClass } from '../ui/styles';
import { Field, Toggle } from '../ui/DialogFrame';
import { DIRECT_OPS_DEFAULTS, directOpsToSend, minutesOf, type DirectOpsForm } from './rules';

const formOf = (stored: Partial<typeof DIRECT_OPS_DEFAULTS>): DirectOpsForm => {
  const value = { ...DIRECT_OPS_DEFAULTS, ...stored };
  return {
    directModeEnabled: value.directModeEnabled,
    healthCronEnabled: value.healthCronEnabled,
    lowBalanceThresholdUsd: String(value.lowBalanceThresholdUsd),
    alertCooldownMs: String(value.alertCooldownMs),
    selectBlockGraceMs: String(value.selectBlockGraceMs),
  };
};

/** The master switch of live supplier buying and the supplier-account watch settings. */
export function DirectModeCard() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const config = rpc.settings.getDirectOpsConfig.useQuery();
  const save = rpc.settings.setDirectOpsConfig.useMutation();
  // The defaults until the stored values arrive; once anything is typed, the typed form rules.
  const [typed, setTyped] = useState<DirectOpsForm | null>(null);
  const form = typed ?? formOf(config.data ?? {});

  const set =
    <K extends keyof DirectOpsForm>(key: K) =>
    (value: DirectOpsForm[K]) =>
      setTyped((was) => ({ ...(was ?? form), [key]: value }));

  const numbers: Array<
    ['lowBalanceThresholdUsd' | 'alertCooldownMs' | 'selectBlockGraceMs', string, string]
  > = [
    ['lowBalanceThresholdUsd', 'lowBalanceLabel', t('lowBalanceDesc')],
    [
      'alertCooldownMs',
      'alertCooldownLabel',
      t('minutesHint', { n: minutesOf(form.alertCooldownMs) }),
    ],
    [
      'selectBlockGraceMs',
      'selectGraceLabel',
      t('minutesHint', { n: minutesOf(form.selectBlockGraceMs) }),
    ],
  ];

  const submit = async () => {
    const input = directOpsToSend(form);
    if (!input) {
      toast.error(t('directOpsSaveFail'));
      return;
    }
    try {
      await save.mutateAsync(input);
      await utils.settings.getDirectOpsConfig.invalidate();
      toast.success(t('directOpsSaved'));
    } catch {
      toast.error(t('directOpsSaveFail'));
    }
  };

  return (
    <section
      aria-labelledby="direct-mode-title"
      className="space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
    >
      <div>
        <h2 id="direct-mode-title" className="text-base font-semibold">
          {t('directModeTitle')}
        </h2>
        <p className="text-xs text-[var(--muted)]">{t('directModeCardDesc')}</p>
      </div>
      <div className="grid gap-3 md:grid-cols-2">
        <div>
          <Toggle
            label={t('directModeLabel')}
            checked={form.directModeEnabled}
            onChange={set('directModeEnabled')}
          />
          <p className="mt-1 text-xs text-[var(--muted)]">{t('directModeDesc')}</p>
        </div>
        <div>
          <Toggle
            label={t('healthCronLabel')}
            checked={form.healthCronEnabled}
            onChange={set('healthCronEnabled')}
          />
          <p className="mt-1 text-xs text-[var(--muted)]">{t('healthCronDesc')}</p>
        </div>
      </div>
      <div className="grid gap-3 md:grid-cols-3">
        {numbers.map(([key, label, hint]) => (
          <div key={key}>
            <Field label={t(label)} type="number" value={form[key]} onChange={set(key)} />
            <p className="mt-1 text-xs text-[var(--muted)]">{hint}</p>
          </div>
        ))}
      </div>
      <p className="text-xs text-[var(--muted)]">{t('directSubcatHint')}</p>
      <button type="button" className={primaryButtonClass} onClick={() => void submit()}>
        {t('directOpsSaveBtn')}
      </button>
    </section>
  );
}
