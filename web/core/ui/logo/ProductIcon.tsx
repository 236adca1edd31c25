import { GENERIC_ART, ICON_ART, type IconArt } from './iconArt';
import { PRODUCT_ICON_NAMES, type ProductIconName } from './productIcons';

export { resolveProductIcon, PRODUCT_ICON_NAMES, FALLBACK_ICON } from './productIcons';

const KNOWN = new Set<string>(PRODUCT_ICON_NAMES);

export function iconArtFor(icon: string | null | undefined): IconArt {
  return icon && KNOWN.has(icon) ? ICON_ART[icon as ProductIconName] : GENERIC_ART;
}

interface ProductIconProps {
  /** An icon name; unknown names draw a generic person. */
  icon?: string | null;
  /** Edge of the rounded box in pixels; the picture takes half of it. */
  size?: number;
  className?: string;
}

/** A platform picture centred in a softly shaded rounded box. Decorative: the title says it all. */
export function ProductIcon({ icon, size = 80, className = '' }: ProductIconProps) {
  const art = iconArtFor(icon);
  const inner = Math.round(size / 2);
  const known = art !== GENERIC_ART;
  return (
    <span
      aria-hidden
      data-icon={known ? icon : 'generic'}
      className={
        'inline-flex shrink-0 items-center justify-center overflow-hidden rounded-[22%] ' +
        'border border-black/5 bg-linear-to-b from-white to-slate-100 text-slate-700 shadow-sm ' +
        'dark:border-white/10 dark:from-slate-700 dark:to-slate-800 dark:text-slate-200 ' +
        className
      }
      style={{ width: size, height: size }}
    >
      {'glyph' in art ? (
        <art.glyph size={inner} color={art.color} strokeWidth={2} />
      ) : (
        <span
          className="leading-none font-extrabold tracking-tight"
          style={{ color: art.color, fontSize: Math.round(inner * (art.scale ?? 1)) }}
        >
          {art.mark}
        </span>
      )}
    </span>
  );
}
