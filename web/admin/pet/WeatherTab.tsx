// One row per weather condition; an opened row edits a fresh copy of the definition in force.
import { useState } from 'react';
import type {
  FxConfig,
  WeatherBand,
  WeatherCondition,
  WeatherDefinition,
} from '../../core/rpc/contract/effects';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { badgeClass, rowClass } from '../products/ui';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { clampNumber, deepCopy, effectiveWeather } from './fxRules';
import { NumberText, PaletteEditor } from './FxFields';
import { hintClass, previewFx, useSaveStep } from './petShared';

function BandFields(props: {
  title: string;
  band: WeatherBand;
  onChange: (b: WeatherBand) => void;
}) {
  const t = useAdminTexts();
  const { band, onChange } = props;
  const field = (key: keyof WeatherBand, label: string, max: number) => (
    <NumberText
      label={`${props.title} · ${t(label)}`}
      value={band[key]}
      onText={(text) => {
        const n = clampNumber(text, 0, max);
        onChange({ ...band, [key]: key === 'count' ? Math.round(n) : n });
      }}
    />
  );
  return (
    <div className="grid gap-2 md:grid-cols-4">
      {field('count', 'fxBandCount', 400)}
      {field('szMin', 'fxBandSzMin', 256)}
      {field('szMax', 'fxBandSzMax', 256)}
      {field('alpha', 'fxBandAlpha', 1)}
    </div>
  );
}

function WeatherEditor(props: {
  config: FxConfig;
  condition: WeatherCondition;
  overridden: boolean;
}) {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const setWeather = rpc.settings.setWeatherFx.useMutation();
  const save = useSaveStep();
  const fresh = () => deepCopy(effectiveWeather(props.config, props.condition)!);
  const [def, setDef] = useState<WeatherDefinition>(fresh);
  const [version, setVersion] = useState(0);
  const refresh = () => utils.settings.getFxConfig.invalidate();
  const builtin = () =>
    deepCopy(props.config.library.weather.find((w) => w.condition === props.condition)!);
  const flash = def.flash;
  return (
    <div key={version} className="mt-2 space-y-2">
      <PaletteEditor
        label={t('fxPalette')}
        palette={def.palette}
        onChange={(palette) => setDef({ ...def, palette })}
      />
      <NumberText
        label={t('fxWeatherInterval')}
        value={def.interval}
        onText={(text) => {
          const n = Number(text);
          setDef({
            ...def,
            interval: Number.isFinite(n) && text.trim() !== '' ? Math.max(0.01, n) : 0.01,
          });
        }}
      />
      <BandFields
        title={t('fxWeatherAmbient')}
        band={def.ambient}
        onChange={(ambient) => setDef({ ...def, ambient })}
      />
      <BandFields
        title={t('fxWeatherTransition')}
        band={def.transition}
        onChange={(transition) => setDef({ ...def, transition })}
      />
      {flash && (
        <fieldset className="space-y-2 rounded-lg border border-[var(--border)] p-2">
          <legend className="px-1 text-sm font-medium">{t('fxWeatherFlash')}</legend>
          <BandFields
            title={t('fxWeatherAmbient')}
            band={flash.ambient}
            onChange={(ambient) => setDef({ ...def, flash: { ...flash, ambient } })}
          />
          <BandFields
            title={t('fxWeatherTransition')}
            band={flash.transition}
            onChange={(transition) => setDef({ ...def, flash: { ...flash, transition } })}
          />
          <div className="grid gap-2 md:grid-cols-2">
            <NumberText
              label={t('fxFlashCdMin')}
              value={flash.cooldownMin}
              onText={(text) =>
                setDef({ ...def, flash: { ...flash, cooldownMin: Math.max(0, Number(text) || 0) } })
              }
            />
            <NumberText
              label={t('fxFlashCdMax')}
              value={flash.cooldownMax}
              onText={(text) =>
                setDef({ ...def, flash: { ...flash, cooldownMax: Math.max(0, Number(text) || 0) } })
              }
            />
          </div>
          <PaletteEditor
            label={t('fxPalette')}
            palette={flash.palette}
            onChange={(palette) => setDef({ ...def, flash: { ...flash, palette } })}
          />
        </fieldset>
      )}
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className={secondaryButtonClass}
          onClick={() => previewFx({ weather: def })}
        >
          {t('fxPreview')}
        </button>
        <button
          type="button"
          className={primaryButtonClass}
          onClick={() =>
            void save(
              () => setWeather.mutateAsync({ condition: props.condition, def }),
              (reply) => t(reply?.cleared ? 'fxWeatherReset' : 'fxSaved'),
              refresh,
            )
          }
        >
          {t('settingsSave')}
        </button>
        {props.overridden && (
          <button
            type="button"
            className={secondaryButtonClass}
            onClick={() =>
              void save(
                () => setWeather.mutateAsync({ condition: props.condition }),
                () => t('fxWeatherReset'),
                refresh,
              ).then(() => {
                setDef(builtin());
                setVersion(version + 1);
              })
            }
          >
            {t('fxWeatherResetBtn')}
          </button>
        )}
      </div>
    </div>
  );
}

export function WeatherTab({ config }: { config: FxConfig }) {
  const t = useAdminTexts();
  const [open, setOpen] = useState<WeatherCondition | null>(null);
  return (
    <div className="space-y-2">
      <p className={hintClass}>{t('fxWeatherIntro')}</p>
      {config.library.weather.map(({ condition }) => {
        const overridden = config.weather.some((w) => w.condition === condition);
        const label = t(`fxConditions.${condition}`);
        return (
          <div key={condition} className={rowClass}>
            <button
              type="button"
              aria-expanded={open === condition}
              className="flex w-full items-center gap-2 text-left"
              onClick={() => setOpen(open === condition ? null : condition)}
            >
              <span className="font-medium">{label}</span>
              <code className="text-xs text-[var(--muted)]">{condition}</code>
              {overridden && <span className={badgeClass}>{t('fxModified')}</span>}
            </button>
            {open === condition && (
              <WeatherEditor config={config} condition={condition} overridden={overridden} />
            )}
          </div>
        );
      })}
    </div>
  );
}
