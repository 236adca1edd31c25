import type { Structural } from '../catalogueContext';
import { DemoteDialog } from './DemoteDialog';
import { MoveSubDialog } from './MoveSubDialog';
import { MoveVariantDialog } from './MoveVariantDialog';
import { PromoteDialog } from './PromoteDialog';

export interface StructuralProps {
  onClose: () => void;
  /** After success: the category to select, and whether the on-screen order is dropped. */
  onDone: (categoryId: number | null, dropOrder: boolean) => void;
}

/** Promote, demote, move subcategory or move variant: whichever the panel asked for. */
export function StructuralDialog({ dialog, ...rest }: StructuralProps & { dialog: Structural }) {
  switch (dialog.kind) {
    case 'promote':
      return <PromoteDialog sub={dialog.sub} parent={dialog.parent} {...rest} />;
    case 'demote':
      return <DemoteDialog sourceId={dialog.sourceId} targetId={dialog.targetId} {...rest} />;
    case 'moveSub':
      return <MoveSubDialog sub={dialog.sub} targetId={dialog.targetId} {...rest} />;
    case 'moveVar':
      return (
        <MoveVariantDialog variant={dialog.variant} targetSubId={dialog.targetSubId} {...rest} />
      );
  }
}
