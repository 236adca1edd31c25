// The pet's switch, personas, chat provider and weather cards.
import { useId, useState } from 'react';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { PromptCard } from '../ai/PromptCard';
import { useAdminTexts } from '../i18n/AdminMessages';
import { Collapsible } from '../settings/Collapsible';
import { Toggle } from '../ui/DialogFrame';
import { errorTextClass, inputClass, primaryButtonClass } from '../ui/styles';
import { chosenProvider, windThreshold } from './fxRules';
import { CardHead, cardClass, hintClass, Placeholder, useSaveStep } from './petShared';

export function PetToggleCard() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const query = rpc.settings.getPetEnabled.useQuery();
  const toggle = rpc.settings.togglePet.useMutation();
  const save = useSaveStep();
  const enabled = query.data?.enabled ?? false;
  return (
    <section aria-label={t('petToggleTitle')} className={cardClass}>
      <CardHead title={t('petToggleTitle')} />
      {query.isPending ? (
        <Placeholder />
      ) : (
        <Toggle
          label={t('petToggle')}
          checked={enabled}
          disabled={toggle.isPending}
          onChange={() =>
            void save(
              () => toggle.mutateAsync({ enabled: !enabled }),
              () => t(enabled ? 'petOff' : 'petOn'),
              () => utils.settings.getPetEnabled.invalidate(),
            )
          }
        />
      )}
      <p className={hintClass}>{t('petDesc')}</p>
    </section>
  );
}

export function PersonaCard() {
  const t = useAdminTexts();
  const prompts = rpc.prompts.listPrompts.useQuery();
  const pet = (prompts.data ?? []).filter((p) => p.group === 'pet');
  return (
    <Collapsible title={t('petPersonaTitle')} desc={t('petPersonaDesc')}>
      {prompts.isPending ? (
        <Placeholder count={2} />
      ) : pet.length === 0 ? (
        <p className={hintClass}>{t('petPersonaEmpty')}</p>
      ) : (
        <div className="space-y-3">
          {pet.map((prompt) => (
            <PromptCard key={prompt.feature} prompt={prompt} />
          ))}
        </div>
      )}
    </Collapsible>
  );
}

export function ChatProviderCard() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const query = rpc.settings.getChatProvider.useQuery();
  const set = rpc.settings.setChatProvider.useMutation();
  const save = useSaveStep();
  const selectId = useId();
  const data = query.data;
  const offered = (data?.providers ?? []).filter((p) => p.enabled && p.hasModel).map((p) => p.name);
  const value = data?.value ?? '';
  const selected = chosenProvider(value, offered) ?? '';
  const choose = (name: string) =>
    void save(
      () => set.mutateAsync({ value: name.toLowerCase() }),
      () => t('settingsSaved'),
      () => utils.settings.getChatProvider.invalidate(),
    );
  return (
    <section aria-label={t('petChatTitle')} className={cardClass}>
      <CardHead title={t('petChatTitle')} desc={t('petChatDesc')} />
      {query.isPending ? (
        <Placeholder />
      ) : offered.length === 0 ? (
        <p className={hintClass}>{t('petChatNone')}</p>
      ) : (
        <div className="space-y-1">
          <label htmlFor={selectId} className="block text-xs font-medium text-[var(--muted)]">
            {t('petChatLabel')}
          </label>
          <select
            id={selectId}
            className={inputClass}
            value={selected}
            disabled={set.isPending}
            onChange={(event) => choose(event.target.value)}
          >
            <option value="">{t('petChatDefault', { name: data?.default ?? 'minimax' })}</option>
            {offered.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
          {value && <p className={hintClass}>{t('petChatCurrent', { value })}</p>}
        </div>
      )}
    </section>
  );
}

export function WeatherCard() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const query = rpc.settings.getWeatherConfig.useQuery();
  const set = rpc.settings.setWeatherConfig.useMutation();
  const save = useSaveStep();
  const fieldId = useId();
  const [typed, setTyped] = useState<string | null>(null);
  const stored = query.data?.windKph == null ? '' : String(query.data.windKph);
  const text = typed ?? stored;
  const enabled = query.data?.enabled ?? true;
  const refresh = () => utils.settings.getWeatherConfig.invalidate();
  const [invalid, setInvalid] = useState(false);
  const saveWind = () => {
    const kph = windThreshold(text);
    setInvalid(kph === null);
    if (kph === null) {
      toast.error(t('petWeatherWindInvalid'));
      return;
    }
    void save(
      () => set.mutateAsync({ windKph: kph }),
      () => t('settingsSaved'),
      refresh,
    );
  };
  return (
    <section aria-label={t('petWeatherTitle')} className={cardClass}>
      <CardHead title={t('petWeatherTitle')} desc={t('petWeatherDesc')} />
      {query.isPending ? (
        <Placeholder count={2} />
      ) : (
        <>
          <Toggle
            label={t('petWeatherEnable')}
            checked={enabled}
            disabled={set.isPending}
            onChange={() =>
              void save(
                () => set.mutateAsync({ enabled: !enabled }),
                () => t(enabled ? 'petWeatherOff' : 'petWeatherOn'),
                refresh,
              )
            }
          />
          <div className="flex items-end gap-2">
            <div className="flex-1 space-y-1">
              <label htmlFor={fieldId} className="block text-xs font-medium text-[var(--muted)]">
                {t('petWeatherWindLabel')}
              </label>
              <input
                id={fieldId}
                inputMode="numeric"
                className={inputClass}
                value={text}
                aria-invalid={invalid || undefined}
                onChange={(event) => setTyped(event.target.value)}
              />
            </div>
            <button
              type="button"
              className={primaryButtonClass}
              disabled={text.trim() === stored || set.isPending}
              onClick={saveWind}
            >
              {t('settingsSave')}
            </button>
          </div>
          {invalid && <p className={errorTextClass}>{t('petWeatherWindInvalid')}</p>}
          <p className={hintClass}>
            {t('petWeatherWindHint', { n: query.data?.windDefault ?? 35 })}
          </p>
        </>
      )}
    </section>
  );
}
