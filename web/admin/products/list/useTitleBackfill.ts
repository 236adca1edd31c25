import { useRef, useState } from 'react';
import { useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { adminFetch } from '../../rpc/adminFetch';
import { readReply, replyError } from '../errorText';

/** Upper bound on rounds, so a service that never says "done" cannot keep the loop alive. */
export const MAX_BACKFILL_ROUNDS = 1000;

/** Fills in missing titles of supplier-listed products, a batch per request. */
export function useTitleBackfill() {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const utils = useRpcUtils();
  const running = useRef(false);
  const [progress, setProgress] = useState<string | null>(null);

  async function run(): Promise<void> {
    if (running.current) return;
    running.current = true;
    const target = language === 'zh' ? 'en' : 'zh';
    let count = 0;
    setProgress(t('uplBackfillStart'));
    try {
      for (let round = 0; round < MAX_BACKFILL_ROUNDS; round++) {
        let response: Response;
        try {
          response = await adminFetch(`/api/accsmarket/translate-titles?target=${target}`, {
            method: 'POST',
          });
        } catch {
          toast.error(t('uplBackfillFail'));
          break;
        }
        const reply = await readReply(response);
        if (!response.ok) {
          toast.error(replyError(reply) || t('uplBackfillFail'));
          break;
        }
        count += typeof reply.translated === 'number' ? reply.translated : 0;
        const remaining = typeof reply.remaining === 'number' ? reply.remaining : '?';
        setProgress(t('uplBackfillProgress', { done: count, remaining }));
        if (reply.done === true) {
          toast.success(t('uplBackfillDone', { count }));
          break;
        }
      }
    } finally {
      running.current = false;
      setProgress(null);
      void utils.unifiedProducts.listForAdmin.invalidate();
    }
  }

  return { run, progress, running: progress !== null };
}
