import { useRef, useState, type ReactNode } from 'react';
import type { SkillDetail, SkillFile } from '../../core/rpc/contract/prompts';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { ConfirmDialog } from '../ui/DialogFrame';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { NameDialog } from './SkillDialogs';
import { SkillFilePane } from './SkillFilePane';
import { failureText, uploadSkillAsset } from './skillApi';
import {
  addFile,
  addFolder,
  allFolders,
  buildTree,
  FOLDER_PLACEHOLDER,
  foldersOf,
  joinPath,
  parentOf,
  SKILL_MAIN,
  viewForDetail,
  type FileView,
  type TreeNode,
} from './skillTree';

const rowClass = (on: boolean) =>
  `flex w-full items-center gap-1 rounded-md px-1 py-0.5 text-left text-sm ${
    on ? 'bg-black/10 dark:bg-white/15' : 'hover:bg-black/5 dark:hover:bg-white/10'
  }`;

type Asking = 'file' | 'dir' | { remove: string } | null;

/** The selected skill's file manager and file pane; edits stay local until saved. */
export function SkillFiles(props: { detail: SkillDetail; onSaved: () => Promise<void> }) {
  const t = useAdminTexts();
  const { detail } = props;
  const saveFiles = rpc.prompts.saveSkillFiles.useMutation();
  const [files, setFiles] = useState<SkillFile[]>(detail.files);
  const [view, setView] = useState<FileView>(() =>
    viewForDetail(
      { slug: null, selected: null, target: '', expanded: [] },
      detail.slug,
      detail.files,
    ),
  );
  const [showSource, setShowSource] = useState(true);
  const [dirty, setDirty] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [asking, setAsking] = useState<Asking>(null);
  const upload = useRef<HTMLInputElement>(null);

  // A reloaded detail replaces the local list; another skill starts afresh.
  const [shownDetail, setShownDetail] = useState(detail);
  if (shownDetail !== detail) {
    setShownDetail(detail);
    setFiles(detail.files);
    if (view.slug !== detail.slug) setShowSource(true);
    setView(viewForDetail(view, detail.slug, detail.files));
    setDirty(false);
  }

  const change = (next: SkillFile[]) => {
    setFiles(next);
    setDirty(true);
  };
  const expand = (paths: string[]) =>
    setView((v) => ({ ...v, expanded: [...new Set([...v.expanded, ...paths])] }));
  const select = (path: string) =>
    setView((v) => ({ ...v, selected: path, target: parentOf(path) }));

  const store = async (list: SkillFile[]) => {
    await saveFiles.mutateAsync({
      slug: detail.slug,
      name: detail.name,
      description: detail.description,
      files: list,
    });
    toast.success(t('skillFilesSaved'));
    await props.onSaved();
    setDirty(false);
  };

  const save = async () => {
    try {
      await store(files);
    } catch (error) {
      toast.error(failureText(error, t('skillSaveFail')));
    }
  };

  const newFile = (name: string) => {
    const outcome = addFile(files, view.target, name);
    if (outcome.kind === 'invalid') return;
    if (outcome.kind === 'exists') {
      toast.error(t('skillFileExists'));
      select(outcome.path);
      return;
    }
    change(outcome.files);
    select(outcome.path);
    setShowSource(true);
    expand(foldersOf(outcome.path));
  };

  const newFolder = (name: string) => {
    const outcome = addFolder(files, view.target, name);
    if (outcome.kind === 'invalid') return;
    if (outcome.kind === 'exists') toast.error(t('skillDirExists'));
    else change(outcome.files);
    setView((v) => ({ ...v, target: outcome.path }));
    expand([...foldersOf(outcome.path), outcome.path]);
  };

  const remove = (path: string) => {
    change(files.filter((file) => file.path !== path));
    if (view.selected === path) setView((v) => ({ ...v, selected: SKILL_MAIN }));
  };

  const send = async (file: File) => {
    const path = joinPath(view.target, file.name);
    if (!path) return;
    if (files.some((known) => known.path === path)) {
      toast.error(t('skillFileExists'));
      return;
    }
    setUploading(true);
    try {
      const reply = await uploadSkillAsset(detail.slug, path, file);
      if (!reply.url) throw new Error(reply.error || t('skillSaveFail'));
      const placeholder = view.target ? `${view.target}/${FOLDER_PLACEHOLDER}` : FOLDER_PLACEHOLDER;
      const binary: SkillFile = {
        path,
        type: 'binary',
        url: reply.url,
        mime: reply.mime || file.type || 'application/octet-stream',
        size: file.size,
      };
      await store([...files.filter((known) => known.path !== placeholder), binary]);
      select(path);
    } catch (error) {
      toast.error(failureText(error, t('skillSaveFail')));
    } finally {
      setUploading(false);
      if (upload.current) upload.current.value = '';
    }
  };

  const folders = allFolders(files);
  const allOpen = folders.length > 0 && folders.every((f) => view.expanded.includes(f));
  const toggle = (path: string) =>
    setView((v) => ({
      ...v,
      expanded: v.expanded.includes(path)
        ? v.expanded.filter((p) => p !== path)
        : [...v.expanded, path],
    }));

  const rows = (nodes: TreeNode[]): ReactNode[] =>
    nodes.flatMap((node) => {
      const indent = { paddingLeft: `${node.depth * 12}px` };
      if (node.kind === 'file') {
        return [
          <li key={node.path} style={indent}>
            <button
              type="button"
              className={rowClass(view.selected === node.path)}
              aria-current={view.selected === node.path || undefined}
              onClick={() => select(node.path)}
            >
              <span className="truncate font-mono">{node.name}</span>
              {node.file.type === 'binary' && (
                <span className="rounded bg-black/10 px-1 text-[10px] dark:bg-white/15">bin</span>
              )}
            </button>
          </li>,
        ];
      }
      const open = view.expanded.includes(node.path);
      return [
        <li key={`${node.path}/`} style={indent} className="flex items-center">
          <button
            type="button"
            aria-label={`${open ? t('skillCollapse') : t('skillExpand')} ${node.path}`}
            aria-expanded={open}
            className="w-5 text-xs"
            onClick={() => toggle(node.path)}
          >
            {open ? '▾' : '▸'}
          </button>
          <button
            type="button"
            className={rowClass(view.target === node.path)}
            onClick={() => {
              setView((v) => ({ ...v, target: node.path }));
              toggle(node.path);
            }}
          >
            <span className="truncate font-mono">{node.name}/</span>
          </button>
        </li>,
        ...(open ? rows(node.children) : []),
      ];
    });

  const selected = files.find((file) => file.path === view.selected) ?? null;
  const location = view.target ? `/${view.target}` : t('skillRootDir');
  return (
    <div className="flex flex-col gap-4 md:flex-row">
      <div className="w-full space-y-2 md:w-64">
        <div className="flex flex-wrap gap-1">
          <button type="button" className={secondaryButtonClass} onClick={() => setAsking('file')}>
            {t('skillNewFile')}
          </button>
          <button type="button" className={secondaryButtonClass} onClick={() => setAsking('dir')}>
            {t('skillNewDir')}
          </button>
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={uploading}
            aria-busy={uploading}
            onClick={() => upload.current?.click()}
          >
            {t('skillUploadFile')}
          </button>
          <input
            ref={upload}
            type="file"
            className="hidden"
            aria-label={t('skillUploadFile')}
            onChange={(event) => {
              const file = event.target.files?.[0];
              if (file) void send(file);
            }}
          />
          <button
            type="button"
            className={primaryButtonClass}
            disabled={!dirty || saveFiles.isPending}
            onClick={() => void save()}
          >
            {t('skillSaveFiles')}
          </button>
        </div>
        <button
          type="button"
          title={t('skillTargetReset')}
          className="w-full rounded-md bg-black/5 px-2 py-1 text-left text-xs dark:bg-white/10"
          onClick={() => setView((v) => ({ ...v, target: '', expanded: allOpen ? [] : folders }))}
        >
          {t('skillNewInto')}: <span className="font-mono">{location}</span>
        </button>
        <ul aria-label={detail.slug} className="space-y-0.5">
          {rows(buildTree(files).children)}
        </ul>
      </div>
      <SkillFilePane
        file={selected}
        showSource={showSource}
        onShowSource={setShowSource}
        onEdit={(content) =>
          change(
            files.map((f) =>
              f.path === selected?.path && f.type === 'text' ? { ...f, content } : f,
            ),
          )
        }
        onDelete={() => selected && setAsking({ remove: selected.path })}
      />
      {asking === 'file' && (
        <NameDialog
          title={t('skillNewFile')}
          label={t('skillFileNameLabel')}
          placeholder="example.md"
          location={location}
          onSubmit={newFile}
          onClose={() => setAsking(null)}
        />
      )}
      {asking === 'dir' && (
        <NameDialog
          title={t('skillNewDir')}
          label={t('skillDirNameLabel')}
          placeholder="references"
          location={location}
          onSubmit={newFolder}
          onClose={() => setAsking(null)}
        />
      )}
      {asking !== null && typeof asking === 'object' && (
        <ConfirmDialog
          title={t('skillDeleteFile')}
          lines={[t('skillDeleteFileConfirm', { path: asking.remove })]}
          confirm={t('skillDeleteFile')}
          onConfirm={() => remove(asking.remove)}
          onClose={() => setAsking(null)}
        />
      )}
    </div>
  );
}
