// One particle layer of an effect draft.
import { useState } from 'react';
import type { EffectLayer, SpriteInfo } from '../../core/rpc/contract/effects';
import { LabelledSelect } from '../catalogue/dialogs/Facts';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { Toggle } from '../ui/DialogFrame';
import { secondaryButtonClass } from '../ui/styles';
import {
  clampNumber,
  EMITTER_OPTIONS,
  EMITTERS,
  PAIR_OPTIONS,
  parseDelay,
  SHAPES,
  switchEmitter,
  withOption,
} from './fxRules';
import { NumberText, PaletteEditor } from './FxFields';
import { hintClass } from './petShared';

function Select(props: {
  label: string;
  value: string;
  options: Array<{ value: string; label: string }>;
  onChange: (value: string) => void;
}) {
  return (
    <LabelledSelect label={props.label} value={props.value} onChange={props.onChange}>
      {props.options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </LabelledSelect>
  );
}

const numberOrUndefined = (text: string) => {
  const n = Number(text);
  return text.trim() === '' || !Number.isFinite(n) ? undefined : n;
};

export function LayerEditor(props: {
  index: number;
  layer: EffectLayer;
  sprites: SpriteInfo[];
  canRemove: boolean;
  onChange: (layer: EffectLayer) => void;
  onRemove: () => void;
}) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { layer, onChange } = props;
  const [advanced, setAdvanced] = useState(false);
  const streaks = layer.emitter === 'streaks';
  const set = (patch: Partial<EffectLayer>) => onChange({ ...layer, ...patch });
  const n = props.index + 1;
  return (
    <fieldset className="space-y-2 rounded-lg border border-[var(--border)] p-3">
      <legend className="px-1 text-sm font-medium">{t('fxLayer', { n })}</legend>
      {props.canRemove && (
        <button
          type="button"
          className={`${secondaryButtonClass} h-8 px-3`}
          onClick={props.onRemove}
        >
          {t('fxLayerRemove', { n })}
        </button>
      )}
      <div className="grid gap-2 md:grid-cols-2">
        <Select
          label={t('fxEmitter')}
          value={layer.emitter}
          options={EMITTERS.map((e) => ({ value: e, label: t(`fxEmitters.${e}`) }))}
          onChange={(v) => set(switchEmitter(layer, v as EffectLayer['emitter']))}
        />
        <Select
          label={t('fxShape')}
          value={layer.shape}
          options={SHAPES.map((s) => ({ value: s, label: t(`fxShapes.${s}`) }))}
          onChange={(v) => set({ shape: v as EffectLayer['shape'] })}
        />
        <NumberText
          label={t('fxCount')}
          value={layer.count}
          disabled={streaks}
          blank={streaks}
          onText={(text) => set({ count: Math.round(clampNumber(text, 0, 400)) })}
        />
        <Select
          label={t('fxSprite')}
          value={layer.sprite ?? ''}
          options={[
            { value: '', label: t('fxSpriteNone') },
            ...props.sprites.map((s) => ({ value: s.key, label: language === 'en' ? s.en : s.zh })),
          ]}
          onChange={(v) => set({ sprite: v || undefined })}
        />
        <div>
          <NumberText
            label={t('fxDelay')}
            value={layer.delay}
            onText={(text) => set({ delay: parseDelay(text) })}
          />
          <p className={hintClass}>{t('fxDelayHint')}</p>
        </div>
      </div>
      <PaletteEditor
        label={t('fxPalette')}
        palette={layer.palette}
        onChange={(palette) => set({ palette })}
      />
      {streaks ? (
        <p className={hintClass}>{t('fxStreaksNote')}</p>
      ) : (
        <div>
          <button
            type="button"
            aria-expanded={advanced}
            className="text-sm text-[var(--accent)]"
            onClick={() => setAdvanced(!advanced)}
          >
            {t('fxAdvanced')}
          </button>
          {advanced && (
            <div className="mt-2 grid gap-2 md:grid-cols-3">
              {EMITTER_OPTIONS[layer.emitter].map((key) => {
                const label = t(`fxOpts.${key}`);
                const value = layer.opts?.[key];
                if (key === 'tw') {
                  return (
                    <Toggle
                      key={key}
                      label={label}
                      checked={value === true}
                      onChange={(on) => set({ opts: withOption(layer.opts, key, on || undefined) })}
                    />
                  );
                }
                if (PAIR_OPTIONS.has(key)) {
                  const pair = (value as [number, number] | undefined) ?? undefined;
                  return (
                    <PairField
                      key={key}
                      label={label}
                      value={pair}
                      onChange={(next) => set({ opts: withOption(layer.opts, key, next) })}
                    />
                  );
                }
                return (
                  <NumberText
                    key={key}
                    label={label}
                    value={value as number | undefined}
                    onText={(text) =>
                      set({ opts: withOption(layer.opts, key, numberOrUndefined(text)) })
                    }
                  />
                );
              })}
            </div>
          )}
        </div>
      )}
    </fieldset>
  );
}

/** Two halves; a missing half counts as 0, and clearing both leaves the option as it was. */
function PairField(props: {
  label: string;
  value: [number, number] | undefined;
  onChange: (value: [number, number]) => void;
}) {
  const [texts, setTexts] = useState<[string, string]>([
    props.value === undefined ? '' : String(props.value[0]),
    props.value === undefined ? '' : String(props.value[1]),
  ]);
  const change = (index: 0 | 1, text: string) => {
    const next: [string, string] = index === 0 ? [text, texts[1]] : [texts[0], text];
    setTexts(next);
    if (next[0].trim() === '' && next[1].trim() === '') return;
    props.onChange([numberOrUndefined(next[0]) ?? 0, numberOrUndefined(next[1]) ?? 0]);
  };
  return (
    <div className="grid grid-cols-2 gap-1">
      <NumberText
        label={`${props.label} 1`}
        value={props.value?.[0]}
        onText={(t) => change(0, t)}
      />
      <NumberText
        label={`${props.label} 2`}
        value={props.value?.[1]}
        onText={(t) => change(1, t)}
      />
    </div>
  );
}
