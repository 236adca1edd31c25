import { useLayoutEffect, useRef, useState } from 'react';
import type { SegmentRef } from '../../../core/rpc/contract/categories';
import { SafeMarkdown } from '../../../core/markdown/SafeMarkdown';
import { toast } from '../../../core/toast';
import { translateToEnglish } from '../../catalogue/translate';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass, secondaryButtonClass } from '../../ui/styles';
import { ConfirmDialog } from '../ConfirmDialog';
import { errorText } from '../errorText';
import { sectionClass } from '../ui';
import {
  deriveContent,
  emptySegment,
  insertSegmentAfter,
  moveSegment,
  removeSegment,
  type Segment,
  type TranslatedFrom,
} from './segments';

interface Props {
  segments: Segment[];
  onChange: (segments: Segment[]) => void;
  from: TranslatedFrom;
  refs: Record<string, SegmentRef[]>;
  /** A whole-description translation runs. */
  busy: boolean;
}

const iconButton =
  'h-8 w-8 rounded-md border border-[var(--border)] text-sm hover:bg-black/5 disabled:opacity-40 ' +
  'focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10';

export function SegmentEditor({ segments, onChange, from, refs, busy }: Props) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const [preview, setPreview] = useState(false);
  const [translating, setTranslating] = useState<ReadonlySet<string>>(new Set());
  const [deleting, setDeleting] = useState<Segment | null>(null);
  const hinted = useRef(false);
  // Blur translations finish after later edits: they write into the latest list, not a stale one.
  const latest = useRef(segments);
  useLayoutEffect(() => {
    latest.current = segments;
  }, [segments]);
  const hasRefs = Object.values(refs).some((list) => list.length > 0);
  const refName = (ref: SegmentRef) => (language === 'zh' ? ref.nameZh : ref.nameEn);

  const update = (id: string, change: Partial<Segment>) =>
    onChange(latest.current.map((s) => (s.id === id ? { ...s, ...change } : s)));

  function move(index: number, by: -1 | 1) {
    if (hasRefs && !hinted.current) {
      hinted.current = true;
      toast.message(t('segReorderHint'));
    }
    onChange(moveSegment(segments, index, by));
  }

  function askDelete(segment: Segment) {
    if ((refs[segment.id] ?? []).length > 0) setDeleting(segment);
    else onChange(removeSegment(segments, segment.id));
  }

  async function onBlur(segment: Segment) {
    if (segment.zh.trim() === '') {
      if (segment.en !== '') update(segment.id, { en: '' });
      return;
    }
    if (from.get(segment.id) === segment.zh) return;
    const zh = segment.zh;
    setTranslating((was) => new Set(was).add(segment.id));
    try {
      const en = await translateToEnglish(zh);
      from.set(segment.id, zh);
      const current = latest.current.find((s) => s.id === segment.id);
      // A segment edited again meanwhile is translated on its own next blur.
      if (current && current.zh === zh) update(segment.id, { en });
    } catch (error) {
      toast.error(errorText(error) || t('toastTranslateFail'));
    } finally {
      setTranslating((was) => {
        const next = new Set(was);
        next.delete(segment.id);
        return next;
      });
    }
  }

  const { content } = deriveContent(segments);
  return (
    <section className={sectionClass}>
      <div className="flex items-center justify-between gap-2">
        <h4 className="font-medium">{t('description')}</h4>
        <button type="button" className={secondaryButtonClass} onClick={() => setPreview(!preview)}>
          {preview ? t('segBackToEdit') : t('segPreviewZh')}
        </button>
      </div>
      {busy || translating.size > 0 ? (
        <p className="animate-pulse text-xs text-[var(--muted-foreground)]" role="status">
          {t('segTranslating')}
        </p>
      ) : null}
      {preview ? (
        content ? (
          <SafeMarkdown markdown={content} className="prose max-w-none text-sm dark:prose-invert" />
        ) : (
          <p className="text-sm text-[var(--muted-foreground)]">{t('segNoContent')}</p>
        )
      ) : (
        <ol className="space-y-3">
          {segments.map((segment, index) => {
            const segmentRefs = refs[segment.id] ?? [];
            const label = t('segParagraph', { num: index + 1 });
            return (
              <li key={segment.id} data-segment={segment.id} className="space-y-1">
                <div className="flex flex-wrap items-center gap-2 text-xs">
                  <span className="font-medium">
                    {label}
                    {translating.has(segment.id) ? ` · ${t('segTranslating')}` : ''}
                  </span>
                  {segmentRefs.length > 0 ? (
                    <span
                      className="rounded-full bg-amber-100 px-2 py-0.5 text-amber-800 dark:bg-amber-900/40 dark:text-amber-200"
                      title={segmentRefs.map(refName).join(', ')}
                    >
                      {t('segRefBadge', { count: segmentRefs.length })}
                    </span>
                  ) : null}
                  <span className="ml-auto flex gap-1">
                    <button
                      type="button"
                      className={iconButton}
                      aria-label={t('agentConfigMoveUp')}
                      disabled={index === 0}
                      onClick={() => move(index, -1)}
                    >
                      ↑
                    </button>
                    <button
                      type="button"
                      className={iconButton}
                      aria-label={t('agentConfigMoveDown')}
                      disabled={index === segments.length - 1}
                      onClick={() => move(index, 1)}
                    >
                      ↓
                    </button>
                    <button
                      type="button"
                      className={iconButton}
                      aria-label={t('segInsertBelow')}
                      onClick={() => onChange(insertSegmentAfter(segments, index))}
                    >
                      ＋
                    </button>
                    <button
                      type="button"
                      className={iconButton}
                      aria-label={t('segDeleteSeg')}
                      onClick={() => askDelete(segment)}
                    >
                      ×
                    </button>
                  </span>
                </div>
                <textarea
                  aria-label={label}
                  className={`${inputClass} h-auto min-h-20 py-2 [field-sizing:content]`}
                  value={segment.zh}
                  onChange={(event) => update(segment.id, { zh: event.target.value })}
                  onBlur={() =>
                    void onBlur(latest.current.find((s) => s.id === segment.id) ?? segment)
                  }
                />
                {segment.en ? (
                  <p
                    className="text-xs whitespace-pre-wrap text-[var(--muted-foreground)]"
                    data-segment-en
                  >
                    EN: {segment.en}
                  </p>
                ) : null}
              </li>
            );
          })}
        </ol>
      )}
      {!preview ? (
        <button
          type="button"
          className={secondaryButtonClass}
          onClick={() => onChange([...segments, emptySegment()])}
        >
          {t('segAddSeg')}
        </button>
      ) : null}
      {deleting ? (
        <ConfirmDialog
          title={t('segDeleteRefTitle')}
          confirmLabel={t('segDeleteRefConfirm')}
          cancelLabel={t('segDeleteRefCancel')}
          onClose={() => setDeleting(null)}
          onConfirm={() => {
            onChange(removeSegment(latest.current, deleting.id));
            setDeleting(null);
          }}
        >
          <p>{t('segDeleteRefBody')}</p>
          <ul className="list-disc pl-5">
            {(refs[deleting.id] ?? []).map((ref, i) => (
              <li key={i}>
                {ref.kind === 'category' ? t('segRefKindCategory') : t('segRefKindSubcategory')}{' '}
                {refName(ref)}
              </li>
            ))}
          </ul>
        </ConfirmDialog>
      ) : null}
    </section>
  );
}
