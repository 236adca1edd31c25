import { useId, useState } from 'react';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { adminFetch } from '../../rpc/adminFetch';
import { inputClass, secondaryButtonClass } from '../../ui/styles';
import { readReply, replyError } from '../errorText';
import { sectionClass } from '../ui';
import type { EditorFields } from './fields';
import { deriveContent, formatKeywords, type Segment } from './segments';

interface Props {
  fields: EditorFields;
  segments: Segment[];
  setField: (name: keyof EditorFields, value: string) => void;
}

const areaClass = `${inputClass} h-auto min-h-24 py-2 font-mono [field-sizing:content]`;

export function StockSeoSection({ fields, segments, setField }: Props) {
  const t = useAdminTexts();
  const stockId = useId();
  const keywordsId = useId();
  const [generating, setGenerating] = useState(false);

  function reformat() {
    const formatted = formatKeywords(fields.keywords);
    if (formatted === null) {
      toast.error(t('validateKeywordsInvalid'));
      return;
    }
    setField('keywords', formatted);
    toast.success(t('formatKeywordsSuccess'));
  }

  async function generate() {
    const title = fields.title.trim();
    if (!title) {
      toast.error(t('keywordsNeedTitle'));
      return;
    }
    const { content, contentEn } = deriveContent(segments);
    const body: Record<string, string> = { title };
    const optional: Array<[string, string]> = [
      ['titleEn', fields.title_en],
      ['content', content],
      ['contentEn', contentEn],
    ];
    for (const [name, value] of optional) if (value.trim()) body[name] = value.trim();
    setGenerating(true);
    try {
      const response = await adminFetch('/api/admin/keywords', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
      const reply = await readReply(response);
      if (response.ok && Array.isArray(reply.keywords)) {
        setField('keywords', JSON.stringify(reply.keywords, null, 2));
        toast.success(t('keywordsGenSuccess', { count: reply.keywords.length }));
      } else {
        toast.error(replyError(reply) || t('keywordsGenFail'));
      }
    } catch {
      toast.error(t('keywordsGenFail'));
    } finally {
      setGenerating(false);
    }
  }

  return (
    <section className={sectionClass}>
      <h4 className="font-medium">{t('sectionStockSeo')}</h4>
      <label htmlFor={stockId} className="block text-sm">
        {t('stockLabel')}
      </label>
      <input
        id={stockId}
        className={inputClass}
        type="number"
        step="1"
        value={fields.num}
        onChange={(event) => setField('num', event.target.value)}
      />
      <p className="text-xs text-[var(--muted-foreground)]">{t('stockHint')}</p>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <label htmlFor={keywordsId} className="text-sm">
          {t('keywordsJson')}
        </label>
        <div className="flex gap-2">
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={generating}
            aria-busy={generating}
            onClick={() => void generate()}
          >
            {t('keywordsAiGenerate')}
          </button>
          <button type="button" className={secondaryButtonClass} onClick={reformat}>
            {t('validateAndFormat')}
          </button>
        </div>
      </div>
      <textarea
        id={keywordsId}
        className={areaClass}
        value={fields.keywords}
        onChange={(event) => setField('keywords', event.target.value)}
        onBlur={reformat}
      />
    </section>
  );
}
