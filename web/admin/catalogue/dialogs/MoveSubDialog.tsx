import { useState } from 'react';
import type { AdminSubcategory } from '../../../core/rpc/contract/categories';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { useCatalogue } from '../catalogueContext';
import { errorText, nameIn } from '../rules';
import { DialogFrame } from '../../ui/DialogFrame';
import { Facts, LabelledSelect } from './Facts';
import type { StructuralProps } from './StructuralDialog';

export const RENAMED_WARNING_MS = 8_000;

/** Moves one subcategory, with its products and stock, under another category. */
export function MoveSubDialog(
  props: StructuralProps & { sub: AdminSubcategory; targetId: number },
) {
  const { sub } = props;
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { categories } = useCatalogue();
  const move = rpc.categories.moveSubcategoryToCategory.useMutation();
  const others = categories.filter((c) => c.id !== sub.category_id);
  const [targetId, setTargetId] = useState(
    others.some((c) => c.id === props.targetId) ? props.targetId : (others[0]?.id ?? null),
  );

  const confirm = async () => {
    if (targetId === null) return;
    try {
      const result = await move.mutateAsync({ subcategoryId: sub.id, targetCategoryId: targetId });
      toast.success(t('catMoveSubDone', { n: result.movedProducts }));
      if (result.renamed) {
        toast.message(`⚠️ ${t('catMoveSubRenamed', { code: result.newCode })}`, {
          duration: RENAMED_WARNING_MS,
        });
      }
      props.onClose();
      props.onDone(targetId, false);
    } catch (error) {
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  return (
    <DialogFrame
      title={t('catMoveSubTitle')}
      confirm={t('adminConfirm')}
      busy={move.isPending}
      disabled={targetId === null}
      onConfirm={() => void confirm()}
      onClose={props.onClose}
    >
      <p>{t('catMoveSubDesc', { name: nameIn(sub, language) })}</p>
      <LabelledSelect
        label={t('catMoveSubTargetLabel')}
        value={String(targetId ?? '')}
        onChange={(v) => setTargetId(Number(v))}
      >
        {others.map((c) => (
          <option key={c.id} value={c.id}>{`${nameIn(c, language)} (${c.code})`}</option>
        ))}
      </LabelledSelect>
      <Facts lines={[t('catMoveSubFacts', { links: sub.supplier_links.length })]} />
    </DialogFrame>
  );
}
