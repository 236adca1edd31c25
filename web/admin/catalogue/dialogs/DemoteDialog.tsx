import { useState } from 'react';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { useCatalogue } from '../catalogueContext';
import { droppedList, errorText, nameIn } from '../rules';
import { DialogFrame } from '../../ui/DialogFrame';
import { Facts, LabelledSelect } from './Facts';
import type { StructuralProps } from './StructuralDialog';

export const DROPPED_WARNING_MS = 12_000;

type MergeMode = 'collapse' | 'preserve';

/** Folds one category into another as its subcategory (or subcategories). */
export function DemoteDialog(props: StructuralProps & { sourceId: number; targetId: number }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { categories } = useCatalogue();
  const merge = rpc.categories.mergeCategoryInto.useMutation();
  const source = categories.find((c) => c.id === props.sourceId);
  const others = categories.filter((c) => c.id !== props.sourceId);
  const [targetId, setTargetId] = useState(
    others.some((c) => c.id === props.targetId) ? props.targetId : (others[0]?.id ?? null),
  );
  const [mode, setMode] = useState<MergeMode>('collapse');
  if (!source) return null;
  const choosesMode = source.subcategories.length > 1;
  const links = source.subcategories.reduce((sum, sub) => sum + sub.supplier_links.length, 0);

  const confirm = async () => {
    if (targetId === null) return;
    try {
      const result = await merge.mutateAsync({
        sourceCategoryId: source.id,
        targetCategoryId: targetId,
        mode: choosesMode ? mode : 'collapse',
      });
      toast.success(t('catMergeDone', { subs: result.movedSubs, products: result.movedProducts }));
      if (result.droppedLinks?.length) {
        toast.message(
          `⚠️ ${t('catMergeDropped', { n: result.droppedLinks.length, list: droppedList(result.droppedLinks) })}`,
          { duration: DROPPED_WARNING_MS },
        );
      }
      props.onClose();
      props.onDone(targetId, true);
    } catch (error) {
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  return (
    <DialogFrame
      title={t('catDemoteTitle')}
      confirm={t('adminConfirm')}
      busy={merge.isPending}
      disabled={targetId === null}
      onConfirm={() => void confirm()}
      onClose={props.onClose}
    >
      <p>{t('catDemoteDesc', { name: nameIn(source, language) })}</p>
      <LabelledSelect
        label={t('catMergeTargetLabel')}
        value={String(targetId ?? '')}
        onChange={(v) => setTargetId(Number(v))}
      >
        {others.map((c) => (
          <option key={c.id} value={c.id}>{`${nameIn(c, language)} (${c.code})`}</option>
        ))}
      </LabelledSelect>
      {choosesMode && (
        <fieldset className="space-y-1">
          {(['collapse', 'preserve'] as const).map((value) => (
            <label key={value} className="flex items-start gap-2">
              <input
                type="radio"
                name="merge-mode"
                checked={mode === value}
                onChange={() => setMode(value)}
              />
              <span>
                {t(value === 'collapse' ? 'catMergeModeCollapse' : 'catMergeModePreserve')}
              </span>
            </label>
          ))}
        </fieldset>
      )}
      <Facts lines={[t('catMergeFacts', { subs: source.subcategories.length, links })]} />
    </DialogFrame>
  );
}
