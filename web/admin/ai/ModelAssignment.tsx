import { useId, useState } from 'react';
import type {
  ModuleAssignment,
  ModuleConfig,
  ThinkingMode,
} from '../../core/rpc/contract/settings';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { errorText } from '../products/errorText';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { inputClass, primaryButtonClass } from '../ui/styles';

type Assignments = Record<string, Required<ModuleAssignment>>;

const MODES: Array<[ThinkingMode, string]> = [
  ['follow', 'modelAssignFollow'],
  ['on', 'modelAssignOn'],
  ['off', 'modelAssignOff'],
];

/** Every group's choice, defaults filled in, so a save always sends the whole assignment. */
export function assignmentsOf(data: ModuleConfig): Assignments {
  return Object.fromEntries(
    data.groups.map((group) => {
      const stored = data.config[group.id];
      return [
        group.id,
        { provider: stored?.provider ?? '', thinking: stored?.thinking ?? 'follow' },
      ];
    }),
  );
}

/** Forcing reasoning on means nothing to a provider whose API has no switch for it. */
export function ignoredThinking(data: ModuleConfig, choice: Required<ModuleAssignment>): boolean {
  if (choice.thinking !== 'on' || choice.provider === '') return false;
  const provider = data.providers.find((p) => p.name === choice.provider);
  return provider ? !provider.thinkable : false;
}

function GroupRow(props: {
  data: ModuleConfig;
  group: ModuleConfig['groups'][number];
  choice: Required<ModuleAssignment>;
  onChange: (choice: Required<ModuleAssignment>) => void;
}) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { data, group, choice } = props;
  const selectId = useId();
  const label = language === 'zh' ? group.labelZh : group.labelEn;
  return (
    <li className="space-y-2 rounded-lg border border-[var(--border)] p-3">
      <div>
        <p className="font-medium">{label}</p>
        <p className="font-mono text-xs text-[var(--muted)]">{group.sources.join(' · ')}</p>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <label htmlFor={selectId} className="sr-only">
          {t('modelAssignProvider', { label })}
        </label>
        <select
          id={selectId}
          value={choice.provider}
          onChange={(event) => props.onChange({ ...choice, provider: event.target.value })}
          className={`${inputClass} w-auto min-w-48`}
        >
          <option value="">{t('modelAssignDefault')}</option>
          {data.providers.map((provider) => (
            <option key={provider.name} value={provider.name}>
              {provider.name}
            </option>
          ))}
        </select>
        <div
          role="group"
          aria-label={label}
          className="inline-flex overflow-hidden rounded-lg border border-[var(--border)]"
        >
          {MODES.map(([mode, key]) => (
            <button
              key={mode}
              type="button"
              aria-pressed={choice.thinking === mode}
              onClick={() => props.onChange({ ...choice, thinking: mode })}
              className={
                'px-3 py-1.5 text-xs focus-visible:outline-2 focus-visible:outline-[var(--accent)] ' +
                (choice.thinking === mode
                  ? 'bg-slate-900 text-white dark:bg-slate-100 dark:text-slate-900'
                  : 'hover:bg-black/5 dark:hover:bg-white/10')
              }
            >
              {t(key)}
            </button>
          ))}
        </div>
      </div>
      {ignoredThinking(data, choice) && (
        <p className="text-xs text-amber-700 dark:text-amber-400">{t('modelAssignWarn')}</p>
      )}
    </li>
  );
}

/** Which provider and reasoning mode each group of AI features uses. */
export function ModelAssignment() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const query = rpc.settings.getModuleConfig.useQuery();
  const save = rpc.settings.setModuleConfig.useMutation();
  // Edits made against one copy of the stored assignment; a new copy from the service replaces them.
  const [edited, setEdited] = useState<{ base: ModuleConfig; form: Assignments } | null>(null);
  const form =
    query.data && edited?.base !== query.data ? assignmentsOf(query.data) : (edited?.form ?? {});
  const change = (groupId: string, choice: Required<ModuleAssignment>) => {
    if (query.data) setEdited({ base: query.data, form: { ...form, [groupId]: choice } });
  };

  const submit = async () => {
    try {
      await save.mutateAsync({ config: form });
      toast.success(t('modelAssignSaved'));
    } catch (error) {
      toast.error(errorText(error) || t('modelAssignFail'));
      return;
    }
    await utils.settings.getModuleConfig.invalidate();
  };

  const data = query.data;
  return (
    <div className="space-y-3 text-sm">
      <p className="text-xs text-[var(--muted)]">{t('modelAssignNote')}</p>
      {!data ? (
        <p aria-busy="true" className="text-[var(--muted)]">
          {t('modelAssignLoading')}
        </p>
      ) : (
        <>
          <ul className="space-y-2">
            {data.groups.map((group) => (
              <GroupRow
                key={group.id}
                data={data}
                group={group}
                choice={form[group.id] ?? { provider: '', thinking: 'follow' }}
                onChange={(choice) => change(group.id, choice)}
              />
            ))}
          </ul>
          <button
            type="button"
            className={primaryButtonClass}
            disabled={save.isPending}
            onClick={() => void submit()}
          >
            {t('modelAssignSave')}
          </button>
        </>
      )}
    </div>
  );
}
