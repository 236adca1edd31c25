import type { AdminCategory, AdminSubcategory } from '../../../core/rpc/contract/categories';
import type { Supplier } from '../../../core/rpc/contract/suppliers';

export interface LogicalVariantsSectionProps {
  category: AdminCategory;
  subcategory: AdminSubcategory;
  suppliers: Supplier[];
  focusExternalId: number | null;
  onFocusDone: () => void;
  onMoveVariant: (v: { externalId: number; lvId: number; memberCount: number }) => void;
}

/** Stands in until the logical-variant list lands; it shows only which subcategory it is for. */
export function LogicalVariantsSection(props: LogicalVariantsSectionProps) {
  return (
    <p className="text-sm text-[var(--muted)]">
      {props.category.code}:{props.subcategory.code}
    </p>
  );
}
