import { useState } from 'react';
import { accentTextClass } from '../../../core/chrome/sidebarStyles';
import type { ProductType, UnifiedProduct } from '../../../core/rpc/contract/unifiedProducts';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { useAdminCategoryFocus } from '../../routes/AdminRouteProvider';
import { displayPrice, shopPrice } from '../rules';

interface Props {
  platform: string;
  product: UnifiedProduct;
  subs: ProductType[];
  loading: boolean;
  rate: number;
}

// The accent itself is too pale for text on the light surface; the shared accent text is not.
const linkClass = `${accentTextClass} underline-offset-2 hover:underline focus-visible:outline-2 focus-visible:outline-[var(--accent)]`;

/** What the product can sell right now, per subcategory, with links into the categories panel. */
export function SellableSubs({ platform, product, subs, loading, rate }: Props) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { focusCategory } = useAdminCategoryFocus();
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const name = (x: { labelZh: string; labelEn: string }) =>
    language === 'zh' ? x.labelZh : x.labelEn;

  if (subs.length === 0) {
    return (
      <p className="text-xs text-[var(--muted-foreground)]">
        {loading ? t('uplQuerying') : t('uplNoSellableStock')}
      </p>
    );
  }

  const toggle = (code: string) =>
    setOpen((was) => {
      const next = new Set(was);
      if (next.has(code)) next.delete(code);
      else next.add(code);
      return next;
    });

  const stock = (pool: number | undefined, direct: number | undefined) => (
    <>
      <span title={t('uplStockLocalTitle')}>{t('variantStockLocal', { count: pool ?? 0 })}</span>
      <span title={t('uplStockDirectTitle')}>
        {t('variantStockDirect', { count: direct ?? 0 })}
      </span>
    </>
  );

  return (
    <ul className="space-y-1 text-sm">
      {subs.map((sub) => {
        const price = shopPrice({
          cost: sub.cost,
          sellPrice: sub.sellPrice,
          markupRatio: product.markupRatio ?? 1,
          originRatio: product.originRatio ?? 1,
        });
        const expanded = open.has(sub.subcategory);
        return (
          <li key={sub.subcategory} data-sellable={sub.subcategory}>
            <div className="flex flex-wrap items-center gap-2">
              <button
                type="button"
                aria-expanded={expanded}
                aria-label={t('uplToggleVariants')}
                onClick={() => toggle(sub.subcategory)}
              >
                {expanded ? '▾' : '▸'}
              </button>
              <button
                type="button"
                className={linkClass}
                title={t('uplGotoSubcat')}
                onClick={() =>
                  focusCategory({ categoryCode: platform, subcategoryCode: sub.subcategory })
                }
              >
                {name(sub)}
              </button>
              <span>{displayPrice(price.sell, language, rate)}</span>
              {price.list > price.sell ? (
                <s className="text-[var(--muted-foreground)]">
                  {displayPrice(price.list, language, rate)}
                </s>
              ) : null}
              {sub.stock === 0 ? t('uplSoldOut') : stock(sub.poolStock, sub.directStock)}
            </div>
            {expanded ? (
              <ul className="ml-6 space-y-1 text-xs">
                {sub.variants.map((v) => (
                  <li key={String(v.externalId)} className="flex flex-wrap gap-2">
                    <button
                      type="button"
                      className={linkClass}
                      title={t('uplGotoVariant')}
                      onClick={() =>
                        focusCategory({
                          categoryCode: platform,
                          subcategoryCode: sub.subcategory,
                          variantExternalId: v.externalId,
                        })
                      }
                    >
                      {name(v) || `#${v.externalId}`}
                    </button>
                    <span title={t('uplVariantIdTitle')}>#{String(v.externalId)}</span>
                    {stock(v.poolStock, v.directStock)}
                  </li>
                ))}
              </ul>
            ) : null}
          </li>
        );
      })}
    </ul>
  );
}
