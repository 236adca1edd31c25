import { SafeMarkdown } from '../../core/markdown/SafeMarkdown';
import type { SkillFile } from '../../core/rpc/contract/prompts';
import { useAdminTexts } from '../i18n/AdminMessages';
import { inputClass, secondaryButtonClass } from '../ui/styles';
import { assetAddress } from './skillApi';
import { kilobytes, SKILL_MAIN } from './skillTree';

const tabClass = (on: boolean) =>
  `rounded-md px-3 py-1 text-xs font-medium ${
    on
      ? 'bg-slate-900 text-white dark:bg-slate-100 dark:text-slate-900'
      : 'hover:bg-black/5 dark:hover:bg-white/10'
  }`;

/** The selected file: a markdown preview or its source, or a binary file's picture and facts. */
export function SkillFilePane(props: {
  file: SkillFile | null;
  showSource: boolean;
  onShowSource: (source: boolean) => void;
  onEdit: (content: string) => void;
  onDelete: () => void;
}) {
  const t = useAdminTexts();
  const { file } = props;
  if (!file) {
    return <p className="p-4 text-sm text-[var(--muted)]">{t('skillNoFileSelected')}</p>;
  }
  const markdown = file.type === 'text' && file.path.toLowerCase().endsWith('.md');
  return (
    <div className="min-w-0 flex-1 space-y-3">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-mono text-sm break-all">{file.path}</span>
        {markdown && (
          <span className="ml-auto inline-flex gap-1" role="group">
            <button
              type="button"
              aria-pressed={!props.showSource}
              className={tabClass(!props.showSource)}
              onClick={() => props.onShowSource(false)}
            >
              {t('skillPreview')}
            </button>
            <button
              type="button"
              aria-pressed={props.showSource}
              className={tabClass(props.showSource)}
              onClick={() => props.onShowSource(true)}
            >
              {t('skillCode')}
            </button>
          </span>
        )}
        {file.path !== SKILL_MAIN && (
          <button
            type="button"
            className={`${secondaryButtonClass} ${markdown ? '' : 'ml-auto'}`}
            onClick={props.onDelete}
          >
            {t('skillDeleteFile')}
          </button>
        )}
      </div>
      {file.type === 'binary' ? (
        <div className="space-y-2 text-sm">
          {file.mime.startsWith('image/') && assetAddress(file.url) && (
            <img
              src={assetAddress(file.url)}
              alt={file.path}
              className="max-h-96 max-w-full rounded-lg border border-[var(--border)]"
            />
          )}
          <p className="text-[var(--muted)]">
            {t('skillBinaryHint')} · {file.mime} · {kilobytes(file.size)}
          </p>
          {assetAddress(file.url) && (
            <a
              href={assetAddress(file.url)}
              target="_blank"
              rel="noopener noreferrer"
              className="text-emerald-700 underline underline-offset-2 dark:text-emerald-400"
            >
              {t('skillDownload')}
            </a>
          )}
        </div>
      ) : markdown && !props.showSource ? (
        <SafeMarkdown
          markdown={file.content}
          data-testid="skill-preview"
          className="prose max-w-none text-sm dark:prose-invert"
        />
      ) : (
        <textarea
          aria-label={file.path}
          spellCheck={false}
          rows={Math.max(16, file.content.split('\n').length + 1)}
          value={file.content}
          onChange={(event) => props.onEdit(event.target.value)}
          className={`${inputClass} h-auto py-2 font-mono`}
        />
      )}
    </div>
  );
}
