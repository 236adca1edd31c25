import { useRef, useState } from 'react';
import { rpc, useRpcUtils } from '../../../core/rpc/hooks';
import type { SaveProductInput } from '../../../core/rpc/contract/products';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { translateToEnglish } from '../../catalogue/translate';
import { errorText } from '../errorText';
import { formatKeywords, translateAll, type Segment, type TranslatedFrom } from './segments';
import type { EditorFields } from './fields';

const DEFAULT_PAY_TYPE = '自动发货';

/** The first check a form fails, as a text key, or null when it may be saved. */
export function firstProblem(
  fields: EditorFields,
  content: string,
  needsProduct: boolean,
): string | null {
  if (needsProduct) return 'toastNeedSelect';
  if (fields.title.trim() === '') return 'validateTitle';
  if (!(Number(fields.price) > 0)) return 'validatePrice';
  if (!(Number(fields.origin_price) > 0)) return 'validateOriginPrice';
  if (fields.image.trim() === '') return 'validateImage';
  if (content.trim() === '') return 'validateContent';
  if (formatKeywords(fields.keywords) === null) return 'validateKeywordsJson';
  return null;
}

interface SaveArgs {
  id: number | null;
  /** Edit mode without a chosen product. */
  needsProduct: boolean;
  fields: EditorFields;
  segments: Segment[];
  from: TranslatedFrom;
  content: string;
  onSegments: (segments: Segment[]) => void;
  onKeywords: (text: string) => void;
  onSaved: (id: number) => void;
}

/**
 * Saving the editor. The button stays disabled from the first press until the answer, and a
 * press while a save runs is ignored, so a double click cannot create the product twice.
 */
export function useProductSave() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const create = rpc.products.create.useMutation();
  const running = useRef(false);
  const [saving, setSaving] = useState(false);

  async function save(args: SaveArgs): Promise<void> {
    if (running.current) return;
    const problem = firstProblem(args.fields, args.content, args.needsProduct);
    if (problem) {
      toast.error(t(problem));
      return;
    }
    running.current = true;
    setSaving(true);
    try {
      let synced;
      try {
        synced = await translateAll(args.segments, args.from, { translate: translateToEnglish });
      } catch {
        // Saving now would store English that no longer matches the Chinese.
        toast.error(t('segAutoSyncEnFail'));
        return;
      }
      args.onSegments(synced.segments);
      if (synced.translated > 0) toast.message(t('segAutoSyncedEn', { count: synced.translated }));
      const { fields } = args;
      const keywords = formatKeywords(fields.keywords) ?? '[]';
      const num = Number.parseInt(fields.num, 10);
      const input: SaveProductInput = {
        ...(args.id !== null ? { id: args.id } : {}),
        title: fields.title.trim(),
        title_en: fields.title_en.trim() || null,
        num: Number.isNaN(num) ? 0 : num,
        price: Number(fields.price),
        origin_price: Number(fields.origin_price),
        image: fields.image.trim(),
        pay_type: fields.pay_type.trim() || DEFAULT_PAY_TYPE,
        content: synced.content,
        content_en: synced.contentEn || null,
        content_segments: synced.json,
        kami: '[]',
        keywords,
      };
      try {
        const answer = await create.mutateAsync(input);
        args.onKeywords(keywords);
        toast.success(
          args.id !== null ? t('updateSuccess') : t('createSuccess', { title: input.title }),
        );
        void utils.categories.segmentRefs.invalidate({ productId: answer.id });
        // The product list and the storefront's catalogue in this window show the change now.
        void utils.unifiedProducts.listForAdmin.invalidate();
        void utils.unifiedProducts.baseProducts.invalidate();
        args.onSaved(answer.id);
      } catch (error) {
        toast.error(errorText(error) || t('saveFail'));
      }
    } finally {
      running.current = false;
      setSaving(false);
    }
  }

  return { save, saving };
}
