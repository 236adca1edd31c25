import { useId, useState } from 'react';
import type { CategoryGroup } from '../../../core/rpc/contract/unifiedProducts';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { rpc, useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { SupplierOptions } from '../SupplierOptions';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass, primaryButtonClass } from '../../ui/styles';
import { ConfirmDialog } from '../ConfirmDialog';
import { errorText } from '../errorText';

interface Props {
  category: string;
  categories: CategoryGroup[];
  suppliers: Supplier[];
}

const CLEAR = 'clear';

/**
 * Assigns one supplier to every supplier-listed product of a category. It may touch many products
 * at once, so it asks first, naming the category and how many products it may change.
 */
export function BulkAssignBar({ category, categories, suppliers }: Props) {
  const t = useAdminTexts();
  const selectId = useId();
  const utils = useRpcUtils();
  const assign = rpc.unifiedProducts.setSupplierByCategory.useMutation();
  const [choice, setChoice] = useState(CLEAR);
  const [asking, setAsking] = useState(false);
  const group = categories.find((c) => c.platform === category);
  const name = group?.labelZh || category;
  const supplierId = choice === CLEAR ? null : Number(choice);
  const supplierName =
    supplierId === null
      ? t('uplUnassignedClear')
      : (suppliers.find((s) => s.id === supplierId)?.name ?? `#${supplierId}`);

  function apply() {
    if (!category) {
      toast.error(t('uplSelectCategoryFirst'));
      return;
    }
    setAsking(true);
  }

  async function confirm() {
    setAsking(false);
    try {
      const { count } = await assign.mutateAsync({ category, supplierId });
      toast.success(t('uplBulkAssignDone', { count }));
      void utils.unifiedProducts.listForAdmin.invalidate();
    } catch (error) {
      toast.error(errorText(error) || t('uplBulkAssignFail'));
    }
  }

  return (
    <div className="flex flex-wrap items-center gap-2 rounded-lg border border-[var(--border)] bg-[var(--surface)] p-3 text-sm">
      <label htmlFor={selectId}>{t('uplBulkAssignLabel', { name })}</label>
      <select
        id={selectId}
        className={`${inputClass} w-auto`}
        value={choice}
        onChange={(event) => setChoice(event.target.value)}
      >
        <option value={CLEAR}>{t('uplUnassignedClear')}</option>
        <SupplierOptions suppliers={suppliers} />
      </select>
      <button
        type="button"
        className={primaryButtonClass}
        disabled={assign.isPending}
        onClick={apply}
      >
        {t('uplApply')}
      </button>
      {asking ? (
        <ConfirmDialog
          title={t('uplBulkConfirmTitle')}
          confirmLabel={t('uplApply')}
          cancelLabel={t('uplCancel')}
          onClose={() => setAsking(false)}
          onConfirm={() => void confirm()}
        >
          <p>
            {t('uplBulkConfirmBody', {
              name,
              count: group?.productCount ?? 0,
              supplier: supplierName,
            })}
          </p>
        </ConfirmDialog>
      ) : null}
    </div>
  );
}
