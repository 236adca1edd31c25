import { useCallback } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { toast } from '../../core/toast';
import { copyWithToast } from '../payment/copyText';
import { hasCredentials } from './orderState';

/**
 * Copies an order's credentials. With nothing delivered yet the clipboard is left alone (copying
 * an empty text would wipe whatever the buyer had there) and the buyer is told there is nothing.
 */
export function useCopyCredentials(): (kami: string) => void {
  const t = useTexts('order');
  const more = useTexts('orders');
  return useCallback(
    (kami: string) => {
      if (!hasCredentials(kami)) {
        toast.message(t('nothingToCopy'));
        return;
      }
      void copyWithToast(kami, t('copyKamiSuccess'), more('copyFailed'));
    },
    [t, more],
  );
}
