import { useMemo, useState } from 'react';
import type { AiProvider } from '../../core/rpc/contract/settings';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { DragGrip } from '../catalogue/DragBits';
import { useAdminTexts } from '../i18n/AdminMessages';
import { ConfirmDialog, Toggle } from '../ui/DialogFrame';
import { secondaryButtonClass } from '../ui/styles';
import { useDragReorder } from '../ui/useDragReorder';
import { ProviderDialog } from './ProviderDialog';
import { chainOrder, priorities } from './providerRules';

const smallButton =
  'rounded px-2 py-1 text-xs focus-visible:outline-2 focus-visible:outline-[var(--accent)] ' +
  'hover:bg-black/5 dark:hover:bg-white/10';

function ChainSwitch(props: { provider: AiProvider; onChange: (enabled: boolean) => void }) {
  const t = useAdminTexts();
  const { provider } = props;
  const hint = t(provider.enabled ? 'agentConfigChainOff' : 'agentConfigChainOn');
  return (
    <Toggle
      label={`${provider.name}: ${hint}`}
      title={hint}
      hideLabel
      checked={provider.enabled}
      onChange={props.onChange}
    />
  );
}

function ProviderRow(props: {
  provider: AiProvider;
  position: number;
  onToggle: (enabled: boolean) => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const t = useAdminTexts();
  const { provider } = props;
  return (
    <li
      data-drag-id={String(provider.id)}
      aria-label={provider.name}
      className="flex items-center gap-3 rounded-lg border border-[var(--border)] bg-[var(--surface)] px-3 py-2"
    >
      <span
        title={t('agentConfigPriority', { position: props.position })}
        className="w-5 text-center text-xs text-[var(--muted)] tabular-nums"
      >
        {props.position}
      </span>
      <DragGrip label={`${t('agentConfigDragHandle')}: ${provider.name}`} />
      <ChainSwitch provider={provider} onChange={props.onToggle} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="truncate font-medium">{provider.name}</span>
          <span
            className={
              'rounded px-1.5 text-[11px] ' +
              (provider.enabled
                ? 'bg-emerald-100 text-emerald-800 dark:bg-emerald-900/50 dark:text-emerald-200'
                : 'bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200')
            }
          >
            {t(provider.enabled ? 'agentConfigOn' : 'agentConfigOff')}
          </span>
        </div>
        <p className="truncate text-xs text-[var(--muted)]">
          {provider.models.length ? provider.models.join(', ') : '—'} · {provider.currency} ·{' '}
          {provider.format} · <span className="font-mono">{provider.baseURL}</span>
        </p>
        <p className="text-xs text-[var(--muted)]">
          {provider.apiKeyLength > 0
            ? t('agentConfigKeyStored', { count: provider.apiKeyLength })
            : t('agentConfigKeyNone')}
        </p>
      </div>
      <button
        type="button"
        aria-label={`${t('adminEdit')} ${provider.name}`}
        className={smallButton}
        onClick={props.onEdit}
      >
        {t('adminEdit')}
      </button>
      <button
        type="button"
        aria-label={`${t('agentConfigDel')} ${provider.name}`}
        className={`${smallButton} text-red-700 dark:text-red-400`}
        onClick={props.onDelete}
      >
        {t('agentConfigDel')}
      </button>
    </li>
  );
}

type Dialog = { kind: 'add' } | { kind: 'edit' | 'delete'; provider: AiProvider } | null;

/** The fail-over chain of model providers: switch, reorder, add, edit and delete. */
export function ProviderList() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const list = rpc.settings.getProviders.useQuery();
  const update = rpc.settings.updateProvider.useMutation();
  const reorder = rpc.settings.reorderProviders.useMutation();
  const remove = rpc.settings.deleteProvider.useMutation();
  const [dialog, setDialog] = useState<Dialog>(null);
  // A dropped order shows at once and gives way to the service's order when that arrives.
  const [dropped, setDropped] = useState<{ base: AiProvider[]; ids: string[] } | null>(null);

  const rows = useMemo(() => {
    const ordered = chainOrder(list.data ?? []);
    if (!dropped || dropped.base !== list.data) return ordered;
    const byId = new Map(ordered.map((p) => [String(p.id), p]));
    return dropped.ids.flatMap((id) => byId.get(id) ?? []);
  }, [list.data, dropped]);

  const refresh = () => utils.settings.getProviders.invalidate();

  const onReorder = async (ids: string[]) => {
    if (list.data) setDropped({ base: list.data, ids });
    try {
      await reorder.mutateAsync({ items: priorities(ids) });
    } catch {
      setDropped(null);
      toast.error(t('settingsFail'));
    }
    await refresh();
  };
  const listRef = useDragReorder<HTMLOListElement>((ids) => void onReorder(ids));

  const toggle = async (provider: AiProvider, enabled: boolean) => {
    try {
      await update.mutateAsync({ id: provider.id, enabled });
    } catch {
      toast.error(t('settingsFail'));
    }
    await refresh();
  };

  const confirmDelete = async (provider: AiProvider) => {
    try {
      await remove.mutateAsync({ id: provider.id });
      toast.success(t('agentConfigSaved'));
    } catch {
      toast.error(t('settingsFail'));
      return;
    }
    await refresh();
  };

  return (
    <section aria-label={t('agentConfigList')} className="space-y-2">
      <div className="flex items-center justify-between gap-2">
        <h3 className="text-sm font-semibold">{t('agentConfigList')}</h3>
        <button
          type="button"
          className={secondaryButtonClass}
          onClick={() => setDialog({ kind: 'add' })}
        >
          {t('agentConfigAddBtn')}
        </button>
      </div>
      {list.isPending ? (
        <div aria-busy="true" className="space-y-2">
          {[0, 1].map((at) => (
            <div key={at} className="h-14 animate-pulse rounded-lg bg-black/5 dark:bg-white/10" />
          ))}
        </div>
      ) : rows.length === 0 ? (
        <p className="text-sm text-[var(--muted)]">{t('agentUsageEmpty')}</p>
      ) : (
        <ol ref={listRef} className="space-y-2">
          {rows.map((provider, index) => (
            <ProviderRow
              key={provider.id}
              provider={provider}
              position={index + 1}
              onToggle={(enabled) => void toggle(provider, enabled)}
              onEdit={() => setDialog({ kind: 'edit', provider })}
              onDelete={() => setDialog({ kind: 'delete', provider })}
            />
          ))}
        </ol>
      )}
      {dialog?.kind === 'add' && <ProviderDialog editing={null} onClose={() => setDialog(null)} />}
      {dialog?.kind === 'edit' && (
        <ProviderDialog editing={dialog.provider} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === 'delete' && (
        <ConfirmDialog
          title={t('agentConfigDeleteConfirm', { name: dialog.provider.name })}
          lines={[t('agentConfigDeleteHint')]}
          confirm={t('agentConfigDeleteConfirmBtn')}
          onConfirm={() => void confirmDelete(dialog.provider)}
          onClose={() => setDialog(null)}
        />
      )}
    </section>
  );
}
