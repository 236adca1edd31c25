import { useLayoutEffect, useRef, useState } from 'react';
import type { ContentOverrides, ContentSegment } from '../../core/rpc/contract/common';
import { toast } from '../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { inputClass, secondaryButtonClass } from '../ui/styles';
import { clip, errorText } from './rules';
import { translateText, translateToEnglish } from './translate';

export interface SegmentOverrideEditorProps {
  base: readonly ContentSegment[];
  value: ContentOverrides;
  onChange: (next: ContentOverrides) => void;
}

/**
 * Overrides chosen segments of a base description. Entries are keyed by the segment's id, so they
 * stay with their segment when the base gains, loses or reorders segments.
 */
export function SegmentOverrideEditor({ base, value, onChange }: SegmentOverrideEditorProps) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const [translating, setTranslating] = useState<Record<string, boolean>>({});
  // Translations finish after later edits; they merge into what is current then.
  const current = useRef(value);
  useLayoutEffect(() => {
    current.current = value;
  });

  if (base.length === 0)
    return <p className="text-sm text-[var(--muted)]">{t('segNoBaseContent')}</p>;

  const put = (id: string, entry: ContentOverrides[string] | null) => {
    const next = { ...current.current };
    if (entry) next[id] = entry;
    else delete next[id];
    current.current = next;
    onChange(next);
  };

  const translate = async (id: string, zh: string) => {
    if (!zh.trim()) {
      put(id, { zh, en: '', ja: '', ko: '' });
      return;
    }
    setTranslating((was) => ({ ...was, [id]: true }));
    try {
      const [en, ja, ko] = await Promise.all([
        translateToEnglish(zh),
        translateText(zh, 'ja'),
        translateText(zh, 'ko'),
      ]);
      put(id, { ...current.current[id], zh, en, ja, ko });
    } catch (error) {
      toast.error(errorText(error, t('toastTranslateFail')));
    } finally {
      setTranslating((was) => ({ ...was, [id]: false }));
    }
  };

  return (
    <ol className="space-y-3">
      {base.map((segment, index) => {
        const entry = value[segment.id];
        const num = index + 1;
        const baseText = language === 'zh' ? segment.zh : segment.en;
        return (
          <li key={segment.id} className="rounded-lg border border-[var(--border)] p-3 text-sm">
            <div className="flex items-start justify-between gap-3">
              <p className="min-w-0 text-[var(--muted)]">
                <span className="font-medium text-[var(--foreground)]">
                  {t('segParagraph', { num })}:
                </span>{' '}
                {baseText ? clip(baseText, 70) : t('segEmpty')}
              </p>
              <button
                type="button"
                aria-pressed={Boolean(entry)}
                className={`${secondaryButtonClass} h-8 shrink-0 px-3`}
                onClick={() => put(segment.id, entry ? null : { zh: segment.zh, en: segment.en })}
              >
                {entry ? t('segOverriding') : t('segOverrideThis')}
              </button>
            </div>
            {entry && (
              <div className="mt-2 space-y-1">
                <textarea
                  aria-label={t('segZhLabel', { num })}
                  value={entry.zh ?? ''}
                  onChange={(event) => put(segment.id, { ...entry, zh: event.target.value })}
                  onBlur={(event) => void translate(segment.id, event.target.value)}
                  className={`${inputClass} h-auto min-h-20 py-2 [field-sizing:content]`}
                />
                <p className="text-xs text-[var(--muted)]">
                  {'EN: '}
                  {translating[segment.id] ? t('segTranslating') : entry.en || t('segEnAutoHint')}
                </p>
                {(entry.ja || entry.ko) && (
                  <p className="text-xs text-[var(--muted)]">
                    {`JA: ${entry.ja || '—'} · KO: ${entry.ko || '—'}`}
                  </p>
                )}
              </div>
            )}
          </li>
        );
      })}
    </ol>
  );
}
