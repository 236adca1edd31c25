import { createContext, useContext } from 'react';
import type { AdminCategory, AdminSubcategory } from '../../core/rpc/contract/categories';
import type { Supplier } from '../../core/rpc/contract/suppliers';
import type { CrossDropOptions } from '../ui/useDragReorder';

/** A logical variant on its way to another subcategory. */
export interface MovingVariant {
  externalId: number;
  lvId: number;
  memberCount: number;
}

export type Structural =
  | { kind: 'promote'; sub: AdminSubcategory; parent: AdminCategory }
  | { kind: 'demote'; sourceId: number; targetId: number }
  | { kind: 'moveSub'; sub: AdminSubcategory; targetId: number }
  | { kind: 'moveVar'; variant: MovingVariant; targetSubId: number | null };

export interface CatalogueScreenApi {
  categories: AdminCategory[];
  suppliers: Supplier[];
  open: (dialog: Structural) => void;
  select: (categoryId: number | null) => void;
  reload: () => Promise<void>;
  /** The subcategory being dragged, so the category list can show its drop slots. */
  setSubDrag: (sub: AdminSubcategory | null) => void;
  /** Whether a logical variant is being dragged, so rows can show their drop slots. */
  setVariantDrag: (dragging: boolean) => void;
}

export const CatalogueContext = createContext<CatalogueScreenApi | null>(null);

export function useCatalogue(): CatalogueScreenApi {
  const value = useContext(CatalogueContext);
  if (!value) throw new Error('useCatalogue 必须在分类管理面板内使用');
  return value;
}

/** Where a dropped variant goes: a subcategory row, or a category's first subcategory. */
export function variantDropTarget(
  key: string,
  categories: readonly AdminCategory[],
): number | null {
  if (key.startsWith('movevar-sub:')) return Number(key.slice('movevar-sub:'.length));
  if (key.startsWith('movevar-cat:')) {
    const id = Number(key.slice('movevar-cat:'.length));
    return categories.find((c) => c.id === id)?.subcategories[0]?.id ?? null;
  }
  return null;
}

/**
 * Cross-drop options for a list of logical-variant rows: hand them to `useDragReorder` and the
 * panel's subcategory and category rows become drop targets that open the move dialog. Nothing
 * outside the panel.
 */
export function useVariantCrossDrop(
  variantOf: (draggedId: string) => MovingVariant | null,
): CrossDropOptions | undefined {
  // Outside the panel (a section shown on its own) there is nothing to drop onto.
  const catalogue = useContext(CatalogueContext);
  if (!catalogue) return undefined;
  const { categories, open, setVariantDrag } = catalogue;
  return {
    prefixes: ['movevar-sub:', 'movevar-cat:'],
    onDragState: (id) => setVariantDrag(id !== null),
    onDrop: (key, draggedId) => {
      const variant = variantOf(draggedId);
      const targetSubId = variantDropTarget(key, categories);
      if (variant && targetSubId !== null) open({ kind: 'moveVar', variant, targetSubId });
    },
  };
}
