import { useCallback, useState } from 'react';
import { useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';

/** Toasts a failure with the service's own text, or the given fallback when it has none. */
export function useFailureToast() {
  const t = useAdminTexts();
  return useCallback(
    (error: unknown, fallback: 'toastOpFail' | 'toastSaveFail' = 'toastOpFail') => {
      const text = error instanceof Error ? error.message.trim() : '';
      toast.error(text || t(fallback));
    },
    [t],
  );
}

/** Reloads the section's lists; resolves once the shown ones have been fetched again. */
export function useReloadVariants() {
  const utils = useRpcUtils();
  // Pending groupings first: resolving one changes the variants the list shows.
  return useCallback(async () => {
    await utils.categories.listPendingLogicalVariants.invalidate();
    await utils.categories.listLogicalVariants.invalidate();
  }, [utils]);
}

/**
 * A value the user changes before the service has agreed: the new value shows at once, and once
 * the save settles the row follows the service's data again, which after a failure is the old
 * value. A later change replaces an earlier one still in flight.
 */
export function useOptimisticValue<T>(server: T) {
  const [override, setOverride] = useState<{ value: T } | null>(null);
  const shown = override ? override.value : server;
  const change = async (next: T, save: () => Promise<void>) => {
    const mine = { value: next };
    setOverride(mine);
    try {
      await save();
    } finally {
      setOverride((current) => (current === mine ? null : current));
    }
  };
  return [shown, change] as const;
}
