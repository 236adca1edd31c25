import { useState } from 'react';
import type { AdminShopProduct } from '../../../core/rpc/contract/products';
import { rpc } from '../../../core/rpc/hooks';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass, primaryButtonClass, secondaryButtonClass } from '../../ui/styles';
import { sectionClass } from '../ui';
import { fieldsOf, PAY_TYPE_AUTO, type EditorFields } from './fields';
import { KamiTool } from './KamiTool';
import { MediaSection } from './MediaSection';
import { PreviewDialog } from './PreviewDialog';
import { SegmentEditor } from './SegmentEditor';
import { deriveContent, initialTranslatedFrom, loadSegments, type Segment } from './segments';
import { StockSeoSection } from './StockSeoSection';
import { useFullTranslate } from './useFullTranslate';
import { useProductSave } from './useProductSave';

export interface ProductEditorProps {
  mode: 'create' | 'edit';
  /** The edited product (edit mode). Give the editor a `key` of its id so a switch reloads it. */
  product?: AdminShopProduct | null;
  onSaved?: (id: number) => void;
}

const labelClass = 'block space-y-1 text-sm';

/** Creates a shop product by hand, or edits one. */
export function ProductEditor({ mode, product = null, onSaved }: ProductEditorProps) {
  const t = useAdminTexts();
  const [fields, setFields] = useState<EditorFields>(() => fieldsOf(product));
  const [segments, setSegmentsState] = useState<Segment[]>(() =>
    loadSegments(product?.content_segments, product?.content, product?.content_en),
  );
  // The Chinese each segment was last translated from; what was loaded counts as translated.
  const [from] = useState(() => initialTranslatedFrom(segments));
  const [savedId, setSavedId] = useState<number | null>(product?.id ?? null);
  const [previewOpen, setPreviewOpen] = useState(false);
  const [kamiOpen, setKamiOpen] = useState(false);
  const { save, saving } = useProductSave();
  const fullTranslate = useFullTranslate();
  const editing = mode === 'edit';
  const refsQuery = rpc.categories.segmentRefs.useQuery(
    { productId: product?.id ?? 0 },
    { enabled: editing && !!product },
  );
  const refs = refsQuery.data?.refs ?? {};

  const setField = (name: keyof EditorFields, value: string) =>
    setFields((was) => ({ ...was, [name]: value }));
  const setSegments = (next: Segment[]) => setSegmentsState(next);

  if (editing && !product) {
    return (
      <section className={sectionClass}>
        <h3 className="font-semibold">{t('waitingSelect')}</h3>
        <p className="text-sm text-[var(--muted-foreground)]">{t('selectFirst')}</p>
      </section>
    );
  }

  const platform = product?.supplier_category || product?.category || '';
  const { content } = deriveContent(segments);
  const onSave = () =>
    void save({
      id: editing ? (product?.id ?? null) : savedId,
      needsProduct: editing && !product,
      fields,
      segments,
      from: from,
      content,
      onSegments: setSegments,
      onKeywords: (text) => setField('keywords', text),
      onSaved: (id) => {
        setSavedId(id);
        onSaved?.(id);
      },
    });

  const basics: Array<[keyof EditorFields, string, string]> = [
    ['title', t('title'), 'text'],
    ['title_en', t('titleEn'), 'text'],
    ['price', t('price'), 'number'],
    ['origin_price', t('originPrice'), 'number'],
  ];

  return (
    <div className="space-y-4">
      <header>
        <h3 className="text-lg font-semibold">
          {editing ? t('editTitle', { id: product!.id }) : t('createTitle')}
        </h3>
        <p className="text-sm text-[var(--muted-foreground)]">
          {editing ? t('editDesc') : t('createDesc')}
        </p>
      </header>
      <section className={sectionClass}>
        <h4 className="font-medium">{t('sectionBasics')}</h4>
        <div className="grid gap-3 sm:grid-cols-2">
          {basics.map(([name, label, type]) => (
            <label key={name} className={labelClass}>
              <span>{label}</span>
              <input
                className={inputClass}
                type={type}
                step={type === 'number' ? '0.01' : undefined}
                value={fields[name]}
                onChange={(event) => setField(name, event.target.value)}
              />
            </label>
          ))}
          <label className={labelClass}>
            <span>{t('deliveryType')}</span>
            <select
              className={inputClass}
              value={fields.pay_type}
              onChange={(event) => setField('pay_type', event.target.value)}
            >
              <option value={PAY_TYPE_AUTO}>{t('autoDelivery')}</option>
            </select>
          </label>
        </div>
      </section>
      <MediaSection image={fields.image} onImage={(url) => setField('image', url)} />
      <StockSeoSection fields={fields} segments={segments} setField={setField} />
      <SegmentEditor
        segments={segments}
        onChange={setSegments}
        from={from}
        refs={refs}
        busy={fullTranslate.running}
      />
      <footer className="flex flex-wrap justify-end gap-2">
        <button type="button" className={secondaryButtonClass} onClick={() => setPreviewOpen(true)}>
          {t('preview')}
        </button>
        <button
          type="button"
          className={`${secondaryButtonClass} ${fullTranslate.running ? 'animate-pulse' : ''}`}
          aria-busy={fullTranslate.running}
          disabled={fullTranslate.running}
          onClick={() =>
            void fullTranslate.run({
              title: fields.title,
              segments,
              from: from,
              onTitleEn: (text) => setField('title_en', text),
              onSegments: setSegments,
            })
          }
        >
          {fullTranslate.stage ?? t('translate')}
        </button>
        {editing && platform ? (
          <button type="button" className={secondaryButtonClass} onClick={() => setKamiOpen(true)}>
            {t('kamiBtn')}
          </button>
        ) : null}
        <button
          type="button"
          className={primaryButtonClass}
          disabled={saving}
          aria-busy={saving}
          onClick={onSave}
        >
          {editing ? t('updateButton') : t('createButton')}
        </button>
      </footer>
      {previewOpen ? (
        <PreviewDialog
          segments={segments}
          from={from}
          onSegments={setSegments}
          onClose={() => setPreviewOpen(false)}
        />
      ) : null}
      {kamiOpen && product ? (
        <KamiTool productId={product.id} onClose={() => setKamiOpen(false)} />
      ) : null}
    </div>
  );
}
