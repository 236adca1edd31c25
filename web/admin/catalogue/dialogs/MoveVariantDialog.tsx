import { useState } from 'react';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { useCatalogue, type MovingVariant } from '../catalogueContext';
import { errorText, nameIn } from '../rules';
import { DialogFrame } from '../../ui/DialogFrame';
import { Facts, LabelledSelect } from './Facts';
import type { StructuralProps } from './StructuralDialog';

/** Moves a logical variant (all its members) or a lone supplier item to another subcategory. */
export function MoveVariantDialog(
  props: StructuralProps & { variant: MovingVariant; targetSubId: number | null },
) {
  const { variant } = props;
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { categories } = useCatalogue();
  const moveGroup = rpc.categories.moveLogicalVariantToSubcategory.useMutation();
  const moveOne = rpc.categories.moveVariantToSubcategory.useMutation();
  const firstSub = categories.flatMap((c) => c.subcategories)[0]?.id ?? null;
  const [targetSubId, setTargetSubId] = useState(props.targetSubId ?? firstSub);

  const confirm = async () => {
    if (targetSubId === null) return;
    try {
      if (variant.lvId && variant.memberCount > 1) {
        await moveGroup.mutateAsync({ lvId: variant.lvId, targetSubcategoryId: targetSubId });
      } else {
        await moveOne.mutateAsync({
          externalId: variant.externalId,
          targetSubcategoryId: targetSubId,
        });
      }
      toast.success(t('catMoveVarDone'));
      props.onClose();
      const owner = categories.find((c) => c.subcategories.some((s) => s.id === targetSubId));
      props.onDone(owner?.id ?? null, false);
    } catch (error) {
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  return (
    <DialogFrame
      title={t('catMoveVarTitle')}
      confirm={t('adminConfirm')}
      busy={moveGroup.isPending || moveOne.isPending}
      disabled={targetSubId === null}
      onConfirm={() => void confirm()}
      onClose={props.onClose}
    >
      <p>{t('catMoveVarDesc')}</p>
      <LabelledSelect
        label={t('catMoveVarTargetLabel')}
        value={String(targetSubId ?? '')}
        onChange={(v) => setTargetSubId(Number(v))}
      >
        {categories.map((c) => (
          <optgroup key={c.id} label={`${nameIn(c, language)} (${c.code})`}>
            {c.subcategories.map((s) => (
              <option key={s.id} value={s.id}>{`${nameIn(s, language)} (${s.code})`}</option>
            ))}
          </optgroup>
        ))}
      </LabelledSelect>
      <Facts lines={[t('catMoveVarFacts', { n: Math.max(1, variant.memberCount) })]} />
    </DialogFrame>
  );
}
