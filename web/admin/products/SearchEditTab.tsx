import { useId, useState } from 'react';
import type { AdminShopProduct } from '../../core/rpc/contract/products';
import { ProductIcon } from '../../core/ui/logo/ProductIcon';
import { useAdminTexts } from '../i18n/AdminMessages';
import { inputClass } from '../ui/styles';
import { ProductEditor } from './editor/ProductEditor';

interface Props {
  items: AdminShopProduct[];
  loading: boolean;
  onSaved: () => void;
}

const iconOf = (p: AdminShopProduct) => p.supplier_category || p.category || null;

/** Picks a shop product and edits it below. */
export function SearchEditTab({ items, loading, onSaved }: Props) {
  const t = useAdminTexts();
  const selectId = useId();
  const [chosenId, setChosenId] = useState<number | null>(null);
  const chosen = items.find((p) => p.id === chosenId) ?? null;
  const line = (p: AdminShopProduct) =>
    `${p.title} · ¥${p.price} · ${t('originPriceShort')} ¥${p.origin_price} · ${t('stock')}${p.num}`;

  return (
    <div className="space-y-4">
      <label htmlFor={selectId} className="block text-sm font-medium">
        {t('selectProduct')}
      </label>
      {items.length === 0 && !loading ? (
        <p className="text-sm text-[var(--muted-foreground)]">{t('emptyProducts')}</p>
      ) : (
        <div className="flex items-center gap-2">
          {chosen ? <ProductIcon icon={iconOf(chosen)} size={28} /> : null}
          <select
            id={selectId}
            className={inputClass}
            value={chosenId ?? ''}
            onChange={(event) =>
              setChosenId(event.target.value ? Number(event.target.value) : null)
            }
          >
            <option value="">{t('selectPlaceholder')}</option>
            {items.map((p) => (
              <option key={p.id} value={p.id} data-icon={iconOf(p) ?? ''}>
                {line(p)}
              </option>
            ))}
          </select>
        </div>
      )}
      {chosen ? (
        <div className="flex items-center gap-3 rounded-xl border border-[var(--border)] p-3">
          <ProductIcon icon={iconOf(chosen)} size={56} />
          <div>
            <p className="font-medium">{chosen.title}</p>
            <p className="text-xs text-[var(--muted-foreground)]">
              {t('productId', { id: chosen.id })} · {chosen.pay_type || t('autoDelivery')}
            </p>
          </div>
        </div>
      ) : (
        <p className="text-sm text-[var(--muted-foreground)]">{t('selectHint')}</p>
      )}
      <ProductEditor key={chosen?.id ?? 'none'} mode="edit" product={chosen} onSaved={onSaved} />
    </div>
  );
}
