// The new / edit dialog of one effect; it works on its own copy, so cancelling changes nothing.
import { Dialog } from 'radix-ui';
import { useRef, useState } from 'react';
import type { EffectDefinition, SpriteInfo } from '../../core/rpc/contract/effects';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { dialogContentClass, Field, Toggle } from '../ui/DialogFrame';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { defaultLayer, isEffectId, MAX_LAYERS } from './fxRules';
import { LayerEditor } from './LayerEditor';
import { hintClass, previewFx, useSaveStep } from './petShared';

export type EditorMode = 'new' | 'edit';

/** The draft as the service takes it: names only when typed. */
function cleaned(draft: EffectDefinition): EffectDefinition {
  const zh = draft.name?.zh?.trim() ?? '';
  const en = draft.name?.en?.trim() ?? '';
  const name = zh || en ? { ...(zh && { zh }), ...(en && { en }) } : undefined;
  const out: EffectDefinition = { id: draft.id, multiShot: draft.multiShot, layers: draft.layers };
  return name ? { ...out, name } : out;
}

export function EffectEditor(props: {
  mode: EditorMode;
  initial: EffectDefinition;
  takenIds: ReadonlySet<string>;
  sprites: SpriteInfo[];
  onClose: () => void;
}) {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const setEffect = rpc.settings.setFxEffect.useMutation();
  const save = useSaveStep();
  const [draft, setDraft] = useState(props.initial);
  // Stable keys, so a removed layer takes its typed fields with it.
  const [keys, setKeys] = useState(() => props.initial.layers.map((_, i) => i));
  const nextKey = useRef(props.initial.layers.length);
  const editing = props.mode === 'edit';
  const patch = (next: Partial<EffectDefinition>) => setDraft({ ...draft, ...next });
  const setName = (lang: 'zh' | 'en', text: string) =>
    patch({ name: { ...draft.name, [lang]: text } });

  const submit = async () => {
    const id = draft.id.trim();
    if (!isEffectId(id)) {
      toast.error(t('fxInvalidId'));
      return;
    }
    if (!editing && props.takenIds.has(id)) {
      toast.error(t('fxDuplicateId'));
      return;
    }
    const reply = await save(
      async () => (await setEffect.mutateAsync(cleaned({ ...draft, id }))) ?? true,
      () => t('fxSaved'),
      () => utils.settings.getFxConfig.invalidate(),
    );
    if (reply !== undefined) props.onClose();
  };

  return (
    <Dialog.Root open onOpenChange={(open) => !open && props.onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[80] bg-black/50" />
        <Dialog.Content
          aria-describedby={undefined}
          className={`${dialogContentClass} w-[min(94vw,720px)]`}
        >
          <Dialog.Title className="text-base font-semibold">
            {editing ? t('fxEditTitle', { id: draft.id }) : t('fxNewTitle')}
          </Dialog.Title>
          <div className="mt-3 space-y-3 text-sm">
            <div>
              <Field
                label={t('fxEffectId')}
                value={draft.id}
                placeholder="myStar"
                disabled={editing}
                onChange={(id) => patch({ id })}
              />
              <p className={hintClass}>{t('fxEffectIdHint')}</p>
            </div>
            <Toggle
              label={t('fxMultiShot')}
              checked={draft.multiShot}
              onChange={(multiShot) => patch({ multiShot })}
            />
            <div className="grid gap-2 md:grid-cols-2">
              <Field
                label={t('fxEffectNameZh')}
                value={draft.name?.zh ?? ''}
                placeholder="中秋月圆"
                onChange={(text) => setName('zh', text)}
              />
              <Field
                label={t('fxEffectNameEn')}
                value={draft.name?.en ?? ''}
                placeholder="Mid-Autumn Moon"
                onChange={(text) => setName('en', text)}
              />
            </div>
            <p className={hintClass}>{t('fxEffectNameHint')}</p>
            {draft.layers.map((layer, index) => (
              <LayerEditor
                key={keys[index]}
                index={index}
                layer={layer}
                sprites={props.sprites}
                canRemove={draft.layers.length > 1}
                onChange={(next) =>
                  patch({ layers: draft.layers.map((l, i) => (i === index ? next : l)) })
                }
                onRemove={() => {
                  setKeys(keys.filter((_, i) => i !== index));
                  patch({ layers: draft.layers.filter((_, i) => i !== index) });
                }}
              />
            ))}
            {draft.layers.length < MAX_LAYERS && (
              <button
                type="button"
                className={secondaryButtonClass}
                onClick={() => {
                  setKeys([...keys, nextKey.current++]);
                  patch({ layers: [...draft.layers, defaultLayer()] });
                }}
              >
                {t('fxLayerAdd')}
              </button>
            )}
          </div>
          <div className="mt-5 flex justify-end gap-2">
            <button
              type="button"
              className={secondaryButtonClass}
              onClick={() => previewFx({ def: cleaned(draft) })}
            >
              {t('fxPreview')}
            </button>
            <button type="button" className={secondaryButtonClass} onClick={props.onClose}>
              {t('fxCancel')}
            </button>
            <button
              type="button"
              className={primaryButtonClass}
              disabled={setEffect.isPending}
              onClick={() => void submit()}
            >
              {t('settingsSave')}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
