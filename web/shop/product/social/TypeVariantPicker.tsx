import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useId } from 'react';
import { useLocale, useTexts } from '../../../core/i18n/LocaleProvider';
import type { ExternalId } from '../../../core/rpc/contract/common';
import type { ProductType, ProductVariant } from '../../../core/rpc/contract/unifiedProducts';
import { pickLocalized } from '../../common/localize';
import { choiceClass, choiceOff, choiceOn } from './choiceStyles';
import { ProductDescription } from '../ProductDescription';
import {
  clampPage,
  hasQuantityRule,
  pageCount,
  variantLabel,
  VARIANTS_PER_PAGE,
} from './socialRules';

type Format = (dollars: number) => string;

export const typeLabel = (locale: string, type: ProductType) =>
  pickLocalized(locale, type.labelZh, type.labelEn, type.labelJa, type.labelKo);

function StockLine({ stock }: { stock: number }) {
  const t = useTexts('buy');
  return (
    <span className="text-xs text-muted">
      {'· '}
      {stock > 0 ? (
        <>
          {t('stock')} <span className="tabular-nums">{stock}</span>
        </>
      ) : (
        t('noStock')
      )}
    </span>
  );
}

function Price({
  dollars,
  former,
  format,
  suffix,
}: {
  dollars: number;
  former?: number | null;
  format: Format;
  suffix?: string;
}) {
  return (
    <span className="flex flex-wrap items-baseline gap-1.5 text-xs tabular-nums">
      <span className="font-semibold text-amber-700 dark:text-amber-400">
        {format(dollars)}
        {suffix}
      </span>
      {former != null && former > 0 && <s className="text-muted">{format(former)}</s>}
    </span>
  );
}

interface TypeListProps {
  types: ProductType[];
  chosen: number;
  onChoose: (index: number) => void;
  format: Format;
}

/** One button per type; types out of stock are dimmed but can still be looked at. */
export function TypeList({ types, chosen, onChoose, format }: TypeListProps) {
  const t = useTexts('buy');
  const { locale } = useLocale();
  const labelId = useId();
  return (
    <div className="flex flex-col gap-2">
      <span id={labelId} className="text-sm font-medium">
        {t('selectType')}
      </span>
      <div role="group" aria-labelledby={labelId} className="grid gap-2 sm:grid-cols-2">
        {types.map((type, index) => (
          <button
            key={type.subcategory}
            type="button"
            aria-pressed={index === chosen}
            onClick={() => onChoose(index)}
            className={`${choiceClass} ${index === chosen ? choiceOn : choiceOff} ${type.stock > 0 ? '' : 'opacity-60'}`}
          >
            <span className="font-medium">{typeLabel(locale, type)}</span>
            <span className="flex flex-wrap items-baseline gap-1.5">
              <Price dollars={type.sellPrice} former={type.originPrice} format={format} />
              <StockLine stock={type.stock} />
            </span>
          </button>
        ))}
      </div>
    </div>
  );
}

interface VariantListProps {
  type: ProductType;
  chosen: ProductVariant | undefined;
  page: number;
  onPage: (page: number) => void;
  onChoose: (key: ExternalId) => void;
  format: Format;
}

/** The type's variants five at a time; a sold-out variant cannot be picked. */
export function VariantList({ type, chosen, page, onPage, onChoose, format }: VariantListProps) {
  const t = useTexts('buy');
  const { locale } = useLocale();
  const labelId = useId();
  const variants = type.variants ?? [];
  if (variants.length === 0) return <p className="text-sm text-muted">{t('noStock')}</p>;

  const pages = pageCount(variants.length);
  const current = clampPage(page, variants.length);
  const shown = variants.slice(current * VARIANTS_PER_PAGE, (current + 1) * VARIANTS_PER_PAGE);
  const suffix = hasQuantityRule(type) ? t('perUnit') : undefined;
  const details = chosen ? (locale === 'zh' ? chosen.descZh : chosen.descEn) : null;
  const arrowClass =
    'flex size-9 items-center justify-center rounded-lg border border-border hover:bg-black/5 ' +
    'focus-visible:outline-2 focus-visible:outline-accent disabled:opacity-40 dark:hover:bg-white/10';

  return (
    <div className="flex flex-col gap-2">
      <span id={labelId} className="text-sm font-medium">
        {t('selectVariant')}
      </span>
      <div role="group" aria-labelledby={labelId} className="flex flex-col gap-2">
        {shown.map((variant) => {
          const on = chosen?.externalId === variant.externalId;
          const stock = variant.stock ?? 0;
          return (
            <button
              key={String(variant.externalId)}
              type="button"
              aria-pressed={on}
              disabled={stock <= 0}
              onClick={() => onChoose(variant.externalId)}
              className={`${choiceClass} ${on ? choiceOn : choiceOff}`}
            >
              <span className="font-medium">{variantLabel(locale, variant)}</span>
              <span className="flex flex-wrap items-baseline gap-1.5">
                <Price
                  dollars={variant.sellPrice ?? type.sellPrice}
                  former={variant.originPrice}
                  format={format}
                  suffix={suffix}
                />
                <StockLine stock={stock} />
              </span>
            </button>
          );
        })}
      </div>
      {pages > 1 && (
        <div className="flex items-center justify-center gap-3">
          <button
            type="button"
            aria-label={t('prevPage')}
            disabled={current === 0}
            onClick={() => onPage(current - 1)}
            className={arrowClass}
          >
            <ChevronLeft aria-hidden="true" className="size-4" />
          </button>
          <span className="text-sm tabular-nums" aria-live="polite">
            {current + 1} / {pages}
          </span>
          <button
            type="button"
            aria-label={t('nextPage')}
            disabled={current >= pages - 1}
            onClick={() => onPage(current + 1)}
            className={arrowClass}
          >
            <ChevronRight aria-hidden="true" className="size-4" />
          </button>
        </div>
      )}
      {details?.trim() && (
        <div
          data-testid="account-details"
          className="rounded-xl border border-border bg-background/60 p-3"
        >
          <div className="mb-1 text-sm font-medium">{t('accountDetails')}</div>
          <ProductDescription markdown={details} />
        </div>
      )}
    </div>
  );
}
