import { useRef, useState } from 'react';
import { newIdempotencyKey } from '../../core/idempotencyKey';
import { adminFetch } from '../rpc/adminFetch';

export interface StaffActionAnswer {
  /** The status was a success and the service said `ok`. */
  ok: boolean;
  error?: string;
  mode?: string;
}

/**
 * Posts an after-sales action. The key names this one action: the service answers a repeat of
 * the same key with the first answer instead of acting again, so a double click or a retry after
 * a lost answer never hands out goods twice. Rejects only when the service was not reached.
 */
export async function postStaffAction(
  path: '/api/admin/reissue' | '/api/admin/resend-kami',
  body: Record<string, unknown>,
  idempotencyKey: string,
): Promise<StaffActionAnswer> {
  const response = await adminFetch(path, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'Idempotency-Key': idempotencyKey },
    body: JSON.stringify(body),
  });
  const answer = (await response.json().catch(() => null)) as Record<string, unknown> | null;
  return {
    ok: response.ok && answer?.ok === true,
    error: typeof answer?.error === 'string' ? answer.error : undefined,
    mode: typeof answer?.mode === 'string' ? answer.mode : undefined,
  };
}

/**
 * One opened dialog's action: its key is drawn when the dialog opens (the hook's owner mounts
 * with the dialog) and reused by every confirm, and a confirm while one runs is ignored.
 */
export function useStaffAction() {
  const [key] = useState(newIdempotencyKey);
  const runningRef = useRef(false);
  const [running, setRunning] = useState(false);
  const run = async (action: (key: string) => Promise<void>) => {
    if (runningRef.current) return;
    runningRef.current = true;
    setRunning(true);
    try {
      await action(key);
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
  };
  return { running, run };
}
