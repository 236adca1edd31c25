import { useState } from 'react';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { ConfirmDialog } from '../ui/DialogFrame';
import { inputClass, primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { SkillEditDialog } from './SkillDialogs';
import { SkillFiles } from './SkillFiles';
import { SkillImportDialog } from './SkillImportDialog';
import { failureText } from './skillApi';

type Dialog =
  { edit: string | null } | 'import' | { remove: { slug: string; name: string } } | null;

function Loading() {
  return (
    <div aria-busy="true" className="h-24 animate-pulse rounded-xl bg-black/5 dark:bg-white/10" />
  );
}

/** The "ai-skills" panel: the skill list on the left, the selected skill's files on the right. */
export default function SkillsScreen() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const list = rpc.prompts.listSkills.useQuery();
  const [search, setSearch] = useState('');
  const [chosen, setSelected] = useState<string | null>(null);
  const [dialog, setDialog] = useState<Dialog>(null);
  const remove = rpc.prompts.deleteSkill.useMutation();

  const skills = list.data ?? [];
  // With nothing chosen, the first skill is the selected one.
  const selected = chosen ?? skills[0]?.slug ?? null;
  const detail = rpc.prompts.getSkill.useQuery({ slug: selected ?? '' }, { enabled: !!selected });

  const needle = search.trim().toLowerCase();
  const shown = skills.filter(
    (s) => s.name.toLowerCase().includes(needle) || s.slug.toLowerCase().includes(needle),
  );

  const refresh = async (slug?: string) => {
    await list.refetch();
    if (slug) await utils.prompts.getSkill.invalidate({ slug });
  };
  const opened = async (slug: string) => {
    setDialog(null);
    setSelected(slug);
    await refresh(slug);
  };
  const removeSkill = async (slug: string) => {
    try {
      await remove.mutateAsync({ slug });
      toast.success(t('skillDeleted'));
      if (selected === slug) setSelected(null);
      await list.refetch();
    } catch (error) {
      toast.error(failureText(error, t('skillSaveFail')));
    }
  };

  const current = selected && detail.data?.slug === selected ? detail.data : null;
  return (
    <div className="flex flex-col gap-4 lg:flex-row">
      <aside className="w-full space-y-3 lg:w-72">
        <header>
          <h1 className="text-xl font-semibold">{t('aiSkillsTitle')}</h1>
          <p className="text-sm text-[var(--muted)]">{t('aiSkillsHint')}</p>
        </header>
        <div className="flex gap-2">
          <button
            type="button"
            className={secondaryButtonClass}
            onClick={() => setDialog('import')}
          >
            {t('skillImportBtn')}
          </button>
          <button
            type="button"
            className={primaryButtonClass}
            onClick={() => setDialog({ edit: null })}
          >
            {t('skillNewBtn')}
          </button>
        </div>
        <input
          type="search"
          aria-label={t('skillSearchPlaceholder')}
          placeholder={t('skillSearchPlaceholder')}
          value={search}
          className={inputClass}
          onChange={(event) => setSearch(event.target.value)}
        />
        {list.isPending ? (
          <Loading />
        ) : list.isError ? (
          <p role="alert" className="text-sm text-orange-700 dark:text-orange-400">
            {t('skillLoadFail')}
          </p>
        ) : shown.length === 0 ? (
          <p className="text-sm text-[var(--muted)]">{t('skillEmpty')}</p>
        ) : (
          <ul className="space-y-1" aria-label={t('aiSkillsTitle')}>
            {shown.map((skill) => (
              <li key={skill.slug}>
                <button
                  type="button"
                  aria-current={skill.slug === selected || undefined}
                  onClick={() => setSelected(skill.slug)}
                  className={`w-full rounded-lg px-3 py-2 text-left text-sm ${
                    // A ring, not a tint: a tint takes the muted slug under contrast.
                    skill.slug === selected
                      ? 'ring-2 ring-[var(--accent)] ring-inset'
                      : 'hover:bg-black/5 dark:hover:bg-white/10'
                  }`}
                >
                  <span className="block font-medium">{skill.name}</span>
                  <span className="block font-mono text-xs text-[var(--muted)]">{skill.slug}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </aside>
      <section
        className="min-w-0 flex-1 space-y-4"
        aria-label={current?.name ?? t('aiSkillsTitle')}
      >
        {!selected ? (
          <p className="text-sm text-[var(--muted)]">{t('skillNoneSelected')}</p>
        ) : !current ? (
          detail.isError ? (
            <p role="alert" className="text-sm text-orange-700 dark:text-orange-400">
              {t('skillLoadFail')}
            </p>
          ) : (
            <Loading />
          )
        ) : (
          <>
            <header className="flex flex-wrap items-start gap-2">
              <div className="min-w-0 flex-1">
                <h2 className="text-lg font-semibold">{current.name}</h2>
                <p className="font-mono text-xs text-[var(--muted)]">{current.slug}</p>
                <p className="text-sm">{current.description}</p>
              </div>
              <button
                type="button"
                className={secondaryButtonClass}
                onClick={() => setDialog({ edit: current.slug })}
              >
                {t('skillEditBtn')}
              </button>
              <button
                type="button"
                className={secondaryButtonClass}
                onClick={() => setDialog({ remove: { slug: current.slug, name: current.name } })}
              >
                {t('skillDeleteBtn')}
              </button>
            </header>
            <SkillFiles detail={current} onSaved={() => refresh(current.slug)} />
          </>
        )}
      </section>
      {dialog === 'import' && (
        <SkillImportDialog
          onClose={() => setDialog(null)}
          onImported={(slug) => void opened(slug)}
        />
      )}
      {dialog !== null && typeof dialog === 'object' && 'edit' in dialog && (
        <SkillEditDialog
          slug={dialog.edit}
          onClose={() => setDialog(null)}
          onSaved={(slug) => void opened(slug)}
        />
      )}
      {dialog !== null && typeof dialog === 'object' && 'remove' in dialog && (
        <ConfirmDialog
          title={t('skillDeleteBtn')}
          lines={[t('skillConfirmDelete', { name: dialog.remove.name })]}
          confirm={t('skillDeleteBtn')}
          onConfirm={() => void removeSkill(dialog.remove.slug)}
          onClose={() => setDialog(null)}
        />
      )}
    </div>
  );
}
