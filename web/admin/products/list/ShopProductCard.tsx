import { GripVertical } from 'lucide-react';
import { useState } from 'react';
import { accentTextClass } from '../../../core/chrome/sidebarStyles';
import type { UnifiedProduct } from '../../../core/rpc/contract/unifiedProducts';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { rpc } from '../../../core/rpc/hooks';
import { ProductIcon } from '../../../core/ui/logo/ProductIcon';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { shopProductNumber } from '../rules';
import { AddBindingRow } from './AddBindingRow';
import { BindingsList } from './BindingsList';
import { RatioFields } from './RatioFields';
import { SellableSubs } from './SellableSubs';
import { badgeClass, rowClass } from '../ui';

interface Props {
  product: UnifiedProduct;
  rate: number;
  suppliers: Supplier[];
  /** The list is unfiltered, so the card may be dragged into a new place. */
  draggable: boolean;
}

/** A shop product: its price ratios, its supplier bindings and what it can sell now. */
export function ShopProductCard({ product, rate, suppliers, draggable }: Props) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const [open, setOpen] = useState(false);
  const number = shopProductNumber(product.id);
  const platform = product.supplierCategory ?? null;
  const admin = rpc.categories.listAdmin.useQuery().data ?? [];
  const platformEntry = platform ? admin.find((c) => c.code === platform) : undefined;
  const platformName = platformEntry
    ? language === 'zh'
      ? platformEntry.label_zh
      : platformEntry.label_en
    : platform;
  const detail = rpc.unifiedProducts.baseProductDetail.useQuery(product.id, {
    enabled: !!platform,
  });
  const sellable = (detail.data?.subcategories ?? []).filter((sub) => sub.stock > 0);
  const bindingCount = product.bindingCount ?? 0;
  const title = language === 'zh' ? product.title : product.titleEn || product.title;

  return (
    <li
      className={`${rowClass} space-y-3`}
      data-row={product.id}
      data-drag-id={draggable && number !== null ? number : undefined}
    >
      <div className="flex flex-wrap items-center gap-3">
        {draggable ? (
          <button
            type="button"
            data-drag-grip
            aria-label={t('dragToReorder')}
            className="cursor-grab rounded p-1 text-[var(--muted-foreground)] focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
          >
            <GripVertical size={16} aria-hidden />
          </button>
        ) : null}
        <ProductIcon icon={platform ?? product.category} size={36} />
        <p className="min-w-0 flex-1 truncate font-medium">{title}</p>
        <span className={badgeClass}>
          {product.source === 'accs' ? t('uplSocialBadge') : t('uplDomesticBadge')}
        </span>
        {platform ? (
          <span className="text-xs text-[var(--muted-foreground)]">{platformName}</span>
        ) : null}
      </div>
      {platform ? <RatioFields product={product} /> : null}
      {number !== null ? (
        <AddBindingRow
          productId={number}
          productKey={product.id}
          title={product.title}
          suppliers={suppliers}
          categories={admin}
          onAdded={() => setOpen(true)}
        />
      ) : null}
      {(platform || bindingCount > 0) && number !== null ? (
        <div>
          <button
            type="button"
            aria-expanded={open}
            className={`text-sm ${accentTextClass} focus-visible:outline-2 focus-visible:outline-[var(--accent)]`}
            onClick={() => setOpen(!open)}
          >
            {open ? '▾ ' : '▸ '}
            {t('uplBindingsCount', { count: bindingCount })}
            {sellable.length > 0
              ? ` · ${t('uplSellableSubsCount', { count: sellable.length })}`
              : ''}
          </button>
          {open ? (
            <BindingsList productId={number} productKey={product.id} enabled={bindingCount > 0} />
          ) : null}
        </div>
      ) : null}
      {platform ? (
        <SellableSubs
          platform={platform}
          product={product}
          subs={sellable}
          loading={detail.isLoading}
          rate={rate}
        />
      ) : null}
    </li>
  );
}
