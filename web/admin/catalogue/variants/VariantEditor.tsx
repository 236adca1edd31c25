import { useId, useState } from 'react';
import type {
  LogicalVariant,
  PricingMode,
  SetLogicalVariantDisplayInput,
} from '../../../core/rpc/contract/categories';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass, primaryButtonClass } from '../../ui/styles';
import { parseManualCost, parseSortOrder } from './rules';
import { useFailureToast, useReloadVariants } from './support';

interface VariantEditorProps {
  variant: LogicalVariant;
  /** The mode the row shows, which may be ahead of the loaded data. */
  pricingMode: PricingMode;
  onSaved: () => void;
}

type Field = 'labelZh' | 'labelEn' | 'descZh' | 'descEn' | 'sortOrder' | 'manualCost';

/** Mounted when the editor opens, so it starts from the variant as loaded then. */
export function VariantEditor({ variant, pricingMode, onSaved }: VariantEditorProps) {
  const t = useAdminTexts();
  const fail = useFailureToast();
  const reload = useReloadVariants();
  const save = rpc.categories.setLogicalVariantDisplay.useMutation();
  const baseId = useId();
  const [form, setForm] = useState<Record<Field, string>>({
    labelZh: variant.labelZh ?? '',
    labelEn: variant.labelEn ?? '',
    descZh: variant.descZh ?? '',
    descEn: variant.descEn ?? '',
    sortOrder: String(variant.sortOrder),
    manualCost: variant.manualCost != null ? String(variant.manualCost) : '',
  });
  const primary = variant.members[0];
  const manual = pricingMode === 'manual';

  const submit = async () => {
    const input: SetLogicalVariantDisplayInput = {
      id: variant.id,
      enabled: variant.enabled,
      sortOrder: parseSortOrder(form.sortOrder),
      labelZh: form.labelZh,
      labelEn: form.labelEn,
      descZh: form.descZh,
      descEn: form.descEn,
    };
    // The cost basis belongs to the manual mode only: a value left in the hidden field must
    // never override what another mode computes.
    const manualCost = manual ? parseManualCost(form.manualCost) : undefined;
    if (manualCost !== undefined) input.manualCost = manualCost;
    try {
      await save.mutateAsync(input);
      toast.success(t('toastSaved'));
      onSaved();
      await reload();
    } catch (error) {
      fail(error, 'toastSaveFail');
    }
  };

  const field = (key: Field, label: string, options: { placeholder?: string; area?: boolean }) => {
    const id = `${baseId}-${key}`;
    const common = {
      id,
      value: form[key],
      placeholder: options.placeholder,
      onChange: (event: { target: { value: string } }) =>
        setForm((current) => ({ ...current, [key]: event.target.value })),
    };
    return (
      <div key={key} className="space-y-1">
        <label htmlFor={id} className="block font-medium">
          {label}
        </label>
        {options.area ? (
          <textarea {...common} rows={3} className={`${inputClass} h-auto py-2`} />
        ) : (
          <input {...common} className={inputClass} />
        )}
      </div>
    );
  };

  return (
    <form
      className="mt-2 grid gap-3 rounded-lg bg-black/5 p-3 sm:grid-cols-2 dark:bg-white/5"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      {field('labelZh', t('variantNameZh'), { placeholder: primary?.titleZh ?? '' })}
      {field('labelEn', t('variantNameEn'), { placeholder: primary?.title ?? '' })}
      {field('descZh', t('variantDescZh'), { area: true })}
      {field('descEn', t('variantDescEn'), { area: true })}
      {field('sortOrder', t('sortField'), {})}
      {manual && field('manualCost', t('lvManualCostLabel'), { placeholder: '0.00' })}
      <div className="sm:col-span-2">
        <button type="submit" className={primaryButtonClass} disabled={save.isPending}>
          {t('saveBtn')}
        </button>
      </div>
    </form>
  );
}
