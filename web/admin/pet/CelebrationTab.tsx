// The effective effect list with its switches, preview, edit, clone and delete or revert.
import { useState } from 'react';
import type { EffectDefinition, FxConfig } from '../../core/rpc/contract/effects';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { badgeClass, rowClass } from '../products/ui';
import { ConfirmDialog, Toggle } from '../ui/DialogFrame';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { EffectEditor, type EditorMode } from './EffectEditor';
import {
  cloneDraft,
  deepCopy,
  effectiveEffects,
  effectName,
  newDraft,
  type EffectRow,
} from './fxRules';
import { previewFx, useSaveStep } from './petShared';

const smallButton = `${secondaryButtonClass} h-8 px-3`;

export function CelebrationTab({ config }: { config: FxConfig }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const utils = useRpcUtils();
  const setEnabled = rpc.settings.setFxEnabled.useMutation();
  const remove = rpc.settings.deleteFxEffect.useMutation();
  const save = useSaveStep();
  const [editing, setEditing] = useState<{ mode: EditorMode; draft: EffectDefinition } | null>(
    null,
  );
  const [asking, setAsking] = useState<EffectRow | null>(null);
  const rows = effectiveEffects(config);
  const ids = new Set(rows.map((row) => row.def.id));
  const disabled = new Set(config.disabled);
  const refresh = () => utils.settings.getFxConfig.invalidate();
  const festival = (id: string) => config.library.holidays.find((h) => h.fx === id);

  const deleteRow = (row: EffectRow) =>
    void save(
      () => remove.mutateAsync({ id: row.def.id }),
      (reply) => t(reply?.reverted ? 'fxReverted' : 'fxDeleted'),
      refresh,
    );

  return (
    <div className="space-y-3">
      <div className="flex items-center justify-between">
        <p className="text-sm">{t('fxEffectsCount', { n: rows.length })}</p>
        <button
          type="button"
          className={primaryButtonClass}
          onClick={() => setEditing({ mode: 'new', draft: newDraft() })}
        >
          {t('fxNew')}
        </button>
      </div>
      <ul className="space-y-2">
        {rows.map((row) => {
          const { def } = row;
          const name = effectName(def, language);
          const holiday = festival(def.id);
          const off = disabled.has(def.id);
          return (
            <li key={def.id} aria-label={name} className={`${rowClass} space-y-2`}>
              <div className="flex flex-wrap items-center gap-2">
                <span className="font-medium">{name}</span>
                {name !== def.id && <code className="text-xs text-[var(--muted)]">{def.id}</code>}
                <span className={badgeClass}>{t(row.builtin ? 'fxBuiltin' : 'fxCustom')}</span>
                {row.modified && <span className={badgeClass}>{t('fxModified')}</span>}
                {holiday && (
                  <span className={badgeClass}>
                    {t('fxFestivalTag', { name: language === 'en' ? holiday.en : holiday.zh })}
                  </span>
                )}
                <span className="text-xs text-[var(--muted)]">
                  {t('fxLayerCount', { n: def.layers.length })}
                  {def.multiShot && ` · ${t('fxMultiShotBadge')}`}
                </span>
              </div>
              <div className="flex flex-wrap items-center gap-2">
                <button type="button" className={smallButton} onClick={() => previewFx({ def })}>
                  {t('fxPreview')}
                </button>
                <button
                  type="button"
                  className={smallButton}
                  onClick={() => setEditing({ mode: 'edit', draft: deepCopy(def) })}
                >
                  {t('fxEdit')}
                </button>
                <button
                  type="button"
                  className={smallButton}
                  onClick={() => setEditing({ mode: 'new', draft: cloneDraft(def, ids) })}
                >
                  {t('fxClone')}
                </button>
                {(!row.builtin || row.modified) && (
                  <button type="button" className={smallButton} onClick={() => setAsking(row)}>
                    {t(row.builtin ? 'fxRevert' : 'fxDelete')}
                  </button>
                )}
                <Toggle
                  label={t('fxEnableOne', { name })}
                  checked={!off}
                  disabled={setEnabled.isPending}
                  onChange={() =>
                    void save(
                      () => setEnabled.mutateAsync({ id: def.id, enabled: off }),
                      () => t('settingsSaved'),
                      refresh,
                    )
                  }
                />
              </div>
            </li>
          );
        })}
      </ul>
      {editing && (
        <EffectEditor
          mode={editing.mode}
          initial={editing.draft}
          takenIds={ids}
          sprites={config.library.sprites}
          onClose={() => setEditing(null)}
        />
      )}
      {asking && (
        <ConfirmDialog
          title={t(asking.builtin ? 'fxRevert' : 'fxDelete')}
          lines={[t(asking.builtin ? 'fxConfirmRevert' : 'fxConfirmDelete', { id: asking.def.id })]}
          confirm={t(asking.builtin ? 'fxRevert' : 'fxDelete')}
          onClose={() => setAsking(null)}
          onConfirm={() => deleteRow(asking)}
        />
      )}
    </div>
  );
}
