// Which effect each holiday plays, and the everyday pool; both saved together.
import { useId, useState } from 'react';
import type { FxConfig } from '../../core/rpc/contract/effects';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { Toggle } from '../ui/DialogFrame';
import { inputClass, primaryButtonClass } from '../ui/styles';
import { effectiveEffects, effectName } from './fxRules';
import { hintClass, useSaveStep } from './petShared';

export function TriggersTab({ config }: { config: FxConfig }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const utils = useRpcUtils();
  const setTriggers = rpc.settings.setFxTriggers.useMutation();
  const save = useSaveStep();
  const idBase = useId();
  const rows = effectiveEffects(config);
  const [holiday, setHoliday] = useState<Record<string, string>>(() => ({
    ...config.triggers.holiday,
  }));
  const [everyday, setEveryday] = useState<string[]>(() => [...config.triggers.everyday]);
  const nameOf = (id: string) => {
    const row = rows.find((r) => r.def.id === id);
    return row ? effectName(row.def, language) : id;
  };
  return (
    <div className="space-y-4">
      <section className="space-y-2">
        <h3 className="text-sm font-semibold">{t('fxTriggerHoliday')}</h3>
        <p className={hintClass}>{t('fxTriggerHolidayHint')}</p>
        <div className="grid gap-2 md:grid-cols-2">
          {config.library.holidays.map((h) => (
            <div key={h.key} className="space-y-1">
              <label
                htmlFor={`${idBase}-${h.key}`}
                className="block text-xs font-medium text-[var(--muted)]"
              >
                {language === 'en' ? h.en : h.zh}
              </label>
              <select
                id={`${idBase}-${h.key}`}
                className={inputClass}
                value={holiday[h.key] ?? ''}
                onChange={(event) => {
                  const next = { ...holiday };
                  if (event.target.value) next[h.key] = event.target.value;
                  else delete next[h.key];
                  setHoliday(next);
                }}
              >
                <option value="">{t('fxTriggerHolidayDefault', { name: nameOf(h.fx) })}</option>
                {rows.map((r) => (
                  <option key={r.def.id} value={r.def.id}>
                    {effectName(r.def, language)}
                  </option>
                ))}
              </select>
            </div>
          ))}
        </div>
      </section>
      <section className="space-y-2">
        <h3 className="text-sm font-semibold">{t('fxTriggerEveryday')}</h3>
        <p className={hintClass}>{t('fxTriggerEverydayHint')}</p>
        <div className="flex flex-wrap gap-3">
          {rows.map((r) => (
            <span key={r.def.id} title={effectName(r.def, language)}>
              <Toggle
                label={r.def.id}
                checked={everyday.includes(r.def.id)}
                onChange={(on) =>
                  setEveryday(
                    on ? [...everyday, r.def.id] : everyday.filter((id) => id !== r.def.id),
                  )
                }
              />
            </span>
          ))}
        </div>
      </section>
      <div className="flex items-center gap-3">
        <button
          type="button"
          className={primaryButtonClass}
          disabled={setTriggers.isPending}
          onClick={() =>
            void save(
              () => setTriggers.mutateAsync({ holiday, everyday }),
              (reply) => t(reply?.cleared ? 'fxTriggerCleared' : 'fxTriggerSaved'),
              () => utils.settings.getFxConfig.invalidate(),
            )
          }
        >
          {t('settingsSave')}
        </button>
        <p className={hintClass}>{t('fxTriggerSaveHint')}</p>
      </div>
    </div>
  );
}
