import { useId } from 'react';
import type { UnifiedProduct } from '../../../core/rpc/contract/unifiedProducts';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { rpc, useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { ProductIcon } from '../../../core/ui/logo/ProductIcon';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass } from '../../ui/styles';
import { errorText } from '../errorText';
import { displayPrice } from '../rules';
import { SupplierOptions } from '../SupplierOptions';
import { badgeClass, rowClass } from '../ui';

interface Props {
  product: UnifiedProduct;
  rate: number;
  suppliers: Supplier[];
}

/** A product listed directly from a supplier; its supplier select saves at once. */
export function SocialRow({ product, rate, suppliers }: Props) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const selectId = useId();
  const utils = useRpcUtils();
  const setSupplier = rpc.unifiedProducts.setSupplier.useMutation();
  const title = language === 'zh' ? product.title : product.titleEn || product.title;
  const where = product.subcategory
    ? `${product.category} / ${product.subcategory}`
    : product.category;

  async function change(value: string) {
    try {
      await setSupplier.mutateAsync({ id: product.id, supplierId: value ? Number(value) : null });
      void utils.unifiedProducts.listForAdmin.invalidate();
    } catch (error) {
      toast.error(errorText(error) || t('uplAssignFail'));
    }
  }

  return (
    <li className={`${rowClass} flex flex-wrap items-center gap-3`} data-row={product.id}>
      <ProductIcon icon={product.category} size={36} />
      <div className="min-w-0 flex-1">
        <p className="truncate font-medium">{title}</p>
        <p className="flex flex-wrap gap-2 text-xs text-[var(--muted-foreground)]">
          <span className={badgeClass}>{t('uplSocialBadge')}</span>
          <span>{where}</span>
          <span>{displayPrice(product.price ?? 0, language, rate)}</span>
          <span>{t('uplStockCount', { count: product.stock ?? 0 })}</span>
        </p>
      </div>
      <label htmlFor={selectId} className="sr-only">
        {t('uplBindSupplier')}
      </label>
      <select
        id={selectId}
        className={`${inputClass} w-auto`}
        value={product.supplierId ?? ''}
        disabled={setSupplier.isPending}
        onChange={(event) => void change(event.target.value)}
      >
        <option value="">{t('noSupplierLinked')}</option>
        <SupplierOptions suppliers={suppliers} />
      </select>
    </li>
  );
}
