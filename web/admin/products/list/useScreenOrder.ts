import { useState } from 'react';
import { rpc, useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { errorText } from '../errorText';
import { reorderPayload } from '../rules';

/**
 * The order shown after a drop, until the reloaded list carries it. `filterKey` changes with
 * every filter: a new filter drops the pending order.
 */
export function useScreenOrder(filterKey: string) {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const reorder = rpc.unifiedProducts.reorderProducts.useMutation();
  // The order remembers the filters it was made under and lapses as soon as they change.
  const [pending, setPending] = useState<{ key: string; ids: string[] } | null>(null);
  const order = pending?.key === filterKey ? pending.ids : null;

  /** Applies a new order of list ids (as the drag engine reports it) and stores it. */
  async function commitOrder(ids: string[]): Promise<void> {
    setPending({ key: filterKey, ids });
    try {
      await reorder.mutateAsync({ ids: reorderPayload(ids) });
      await utils.unifiedProducts.listForAdmin.invalidate();
    } catch (error) {
      setPending(null);
      toast.error(errorText(error) || t('uplAssignFail'));
    }
  }

  return { order, commitOrder };
}
