import { useId, useState } from 'react';
import type { UnifiedProduct } from '../../../core/rpc/contract/unifiedProducts';
import { rpc, useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass } from '../../ui/styles';
import { errorText } from '../errorText';
import { ratioToSave, shopProductNumber } from '../rules';

// The other field's typed value goes along; half-typed text there falls back to the stored ratio.
function typedOr(text: string, stored: number): number {
  const value = Number(text);
  return text.trim() !== '' && Number.isFinite(value) ? value : stored;
}

/**
 * The selling and list-price ratios over the supplier cost. A field saves when it loses focus
 * with a changed, acceptable value; the typed text stays until the next reload replaces it.
 */
export function RatioFields({ product }: { product: UnifiedProduct }) {
  const t = useAdminTexts();
  const sellId = useId();
  const originId = useId();
  const utils = useRpcUtils();
  const setSupplier = rpc.unifiedProducts.setSupplier.useMutation();
  const [sell, setSell] = useState(String(product.markupRatio ?? 1));
  const [origin, setOrigin] = useState(String(product.originRatio ?? 1));

  async function save(kind: 'sell' | 'origin') {
    const value =
      kind === 'sell'
        ? ratioToSave(sell, product.markupRatio ?? 1, 'sell')
        : ratioToSave(origin, product.originRatio ?? 1, 'origin');
    if (value === null) return;
    try {
      await setSupplier.mutateAsync({
        id: product.id,
        supplierId: product.supplierId,
        introOverride: product.introOverride || 'kami',
        markupRatio: kind === 'sell' ? value : typedOr(sell, product.markupRatio ?? 1),
        originRatio: kind === 'origin' ? value : typedOr(origin, product.originRatio ?? 1),
      });
      void utils.unifiedProducts.listForAdmin.invalidate();
      void utils.unifiedProducts.baseProductDetail.invalidate(product.id);
      const number = shopProductNumber(product.id);
      if (number !== null)
        void utils.unifiedProducts.listProductBindings.invalidate({ productId: number });
    } catch (error) {
      toast.error(errorText(error) || t('uplBindFail'));
    }
  }

  const field = (
    id: string,
    label: string,
    hint: string,
    value: string,
    onChange: (v: string) => void,
    min: string,
    kind: 'sell' | 'origin',
  ) => (
    <span className="flex items-center gap-1">
      <label htmlFor={id} title={hint}>
        {label}
      </label>
      <input
        id={id}
        type="number"
        min={min}
        step="0.01"
        title={hint}
        className={`${inputClass} h-8 w-20`}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onBlur={() => void save(kind)}
      />
    </span>
  );

  return (
    <div className="flex flex-wrap items-center gap-4 text-sm">
      {field(sellId, t('uplSellRatio'), t('uplSellRatioHint'), sell, setSell, '0.01', 'sell')}
      {field(
        originId,
        t('uplOriginRatio'),
        t('uplOriginRatioHint'),
        origin,
        setOrigin,
        '1',
        'origin',
      )}
    </div>
  );
}
