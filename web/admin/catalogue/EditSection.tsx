import { useState } from 'react';
import type { AdminCategory, AdminSubcategory } from '../../core/rpc/contract/categories';
import type { SourcingMode } from '../../core/rpc/contract/common';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { primaryButtonClass } from '../ui/styles';
import { useCatalogue } from './catalogueContext';
import { Field, Toggle } from '../ui/DialogFrame';
import { NameFields } from './NameFields';
import { countAtLeastOne, countOrZero, errorText, storedSubcategory } from './rules';

interface Props {
  category: AdminCategory;
  sub: AdminSubcategory;
  /** The mode as the row's chip shows it now. */
  mode: SourcingMode;
  onDone: () => void;
}

/** A subcategory's names, icon, restocking, minimum order and switch. */
export function EditSection({ category, sub, mode, onDone }: Props) {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const { reload } = useCatalogue();
  const rules = rpc.settings.getMinOrderRules.useQuery();
  const upsert = rpc.categories.upsertSubcategory.useMutation();
  const setRule = rpc.settings.setMinOrderRule.useMutation();
  const rule = rules.data?.[`${category.code}:${sub.code}`];
  const [names, setNames] = useState({
    zh: sub.label_zh,
    en: sub.label_en,
    ja: sub.label_ja ?? '',
    ko: sub.label_ko ?? '',
  });
  const [icon, setIcon] = useState(sub.icon ?? '');
  const [autoRestock, setAutoRestock] = useState(sub.auto_restock);
  const [threshold, setThreshold] = useState(String(sub.restock_threshold));
  const [qty, setQty] = useState(String(sub.restock_qty));
  // The rule arrives after the section opens; typed values win once there are any.
  const [minTyped, setMin] = useState<string | null>(null);
  const [stepTyped, setStep] = useState<string | null>(null);
  const min = minTyped ?? String(rule?.min ?? 1);
  const step = stepTyped ?? String(rule?.step ?? 1);
  const [enabled, setEnabled] = useState(sub.enabled);

  const flip = async (next: boolean) => {
    setEnabled(next);
    try {
      await upsert.mutateAsync({ ...storedSubcategory(sub), sourcingMode: mode, enabled: next });
      await reload();
      toast.success(t(next ? 'toastEnabled' : 'toastDisabled'));
    } catch (error) {
      setEnabled(!next);
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  const save = async () => {
    try {
      await upsert.mutateAsync({
        id: sub.id,
        categoryId: sub.category_id,
        code: sub.code,
        labelZh: names.zh,
        labelEn: names.en,
        labelJa: names.ja,
        labelKo: names.ko,
        icon: icon.trim() ? icon.trim() : null,
        sortOrder: sub.sort_order,
        enabled,
        autoRestock,
        restockThreshold: countOrZero(threshold),
        restockQty: countOrZero(qty),
        sourcingMode: mode,
      });
      await setRule.mutateAsync({
        category: category.code,
        subcategory: sub.code,
        min: countAtLeastOne(min),
        step: countAtLeastOne(step),
      });
      await utils.settings.getMinOrderRules.invalidate();
      await reload();
      toast.success(t('toastSaved'));
      onDone();
    } catch (error) {
      toast.error(errorText(error, t('toastSaveFail')));
    }
  };

  return (
    <div className="space-y-3">
      <NameFields names={names} onChange={setNames} />
      <Field label={t('iconKeyInherit')} value={icon} onChange={setIcon} />
      <p className="text-xs text-[var(--muted)]">{t('sourcingModeRowHint')}</p>
      <div className="space-y-2 rounded-lg border border-[var(--border)] p-3">
        <Toggle label={t('autoRestock')} checked={autoRestock} onChange={setAutoRestock} />
        <p className="text-xs text-[var(--muted)]">{t('autoRestockHint')}</p>
        <div className="grid gap-3 sm:grid-cols-2">
          <Field
            label={t('restockThreshold')}
            type="number"
            value={threshold}
            onChange={setThreshold}
            disabled={!autoRestock}
          />
          <Field
            label={t('restockQty')}
            type="number"
            value={qty}
            onChange={setQty}
            disabled={!autoRestock}
          />
        </div>
      </div>
      <div className="space-y-2 rounded-lg border border-[var(--border)] p-3">
        <h4 className="text-sm font-semibold">{t('minOrderTitle')}</h4>
        <p className="text-xs text-[var(--muted)]">{t('minOrderRowHint')}</p>
        <div className="grid gap-3 sm:grid-cols-2">
          <Field label={t('minOrderQty')} type="number" value={min} onChange={setMin} />
          <Field label={t('orderStep')} type="number" value={step} onChange={setStep} />
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-4">
        <Toggle label={t('enableBtn')} checked={enabled} onChange={(next) => void flip(next)} />
        <button type="button" className={primaryButtonClass} onClick={() => void save()}>
          {t('saveBtn')}
        </button>
      </div>
    </div>
  );
}
