import { useEffect, useRef } from 'react';
import { LocaleLink, productPath } from '../../core/nav';
import { usePlatform } from '../../core/platform';
import type { CatalogueItem } from '../../core/rpc/contract/unifiedProducts';
import { fadeIn } from './motion';
import { cardLayoutFor, ProductCardBody } from './ProductCardBody';
import { useCardTilt } from './useCardTilt';

export { cardLayoutFor, partnerBadge } from './ProductCardBody';

export function isInStock(item: Pick<CatalogueItem, 'totalStock'>): boolean {
  return item.totalStock > 0;
}

const SOLD_OUT_STRIPES =
  'repeating-linear-gradient(135deg, transparent 0 10px, rgba(100, 116, 139, 0.1) 10px 20px)';
const POINTER_GLOW =
  'radial-gradient(circle at var(--tilt-x, 50%) var(--tilt-y, 50%), rgba(245, 158, 11, 0.2), transparent 60%)';
const overlayClass =
  'pointer-events-none absolute inset-0 rounded-2xl opacity-0 transition-opacity ' +
  'group-data-[tilting]:opacity-100';

interface ProductCardProps {
  item: CatalogueItem;
  /** Milliseconds before the card fades in. */
  delay?: number;
  /** Yuan per dollar; the default rate when absent. */
  rate?: number | null;
  /** Where in-stock cards lead, given the product key. */
  productHref?: (id: string) => string;
}

/**
 * One product of a grid. In-stock cards link to the order form and lean toward the pointer;
 * sold-out cards are greyed, striped and lead nowhere. The wrapper carries the desk pet's markers.
 */
export function ProductCard({
  item,
  delay = 0,
  rate,
  productHref = productPath,
}: ProductCardProps) {
  const platform = usePlatform();
  const wrapperRef = useRef<HTMLDivElement>(null);
  const tiltRef = useRef<HTMLDivElement>(null);
  const inStock = isInStock(item);
  const tilt = useCardTilt(tiltRef, inStock);
  const layout = cardLayoutFor(platform.shell);

  useEffect(() => fadeIn(wrapperRef.current, delay), [delay]);

  const cardClass =
    'relative flex h-full flex-col items-center overflow-hidden rounded-2xl border text-foreground ' +
    layout.cardClass;
  const body = <ProductCardBody item={item} inStock={inStock} rate={rate} layout={layout} />;

  return (
    <div ref={wrapperRef} data-pipo-soft="" data-pipo-edible={inStock ? undefined : ''}>
      <div
        ref={tiltRef}
        onPointerMove={tilt.onPointerMove}
        onPointerLeave={tilt.onPointerLeave}
        className="group relative h-full rounded-2xl transition-transform duration-200 ease-out"
      >
        {inStock ? (
          <LocaleLink
            href={productHref(item.id)}
            className={
              `${cardClass} border-border bg-surface shadow-sm transition-shadow ` +
              'group-data-[tilting]:shadow-lg hover:shadow-lg focus-visible:outline-2 ' +
              'focus-visible:outline-offset-2 focus-visible:outline-accent'
            }
          >
            {body}
          </LocaleLink>
        ) : (
          <div
            data-sold-out=""
            className={
              `${cardClass} border-dashed border-slate-300 bg-slate-50 text-slate-600 grayscale ` +
              'dark:border-slate-600 dark:bg-slate-900 dark:text-slate-400'
            }
            style={{ backgroundImage: SOLD_OUT_STRIPES }}
          >
            {body}
          </div>
        )}
        {inStock && (
          <>
            {/* Glow and rim highlight that follow the pointer while the card tilts. */}
            <span aria-hidden className={overlayClass} style={{ background: POINTER_GLOW }} />
            <span aria-hidden className={`${overlayClass} ring-1 ring-amber-400/60 ring-inset`} />
          </>
        )}
      </div>
    </div>
  );
}
