import { useEffect, useRef, useState } from 'react';
import type { ContentOverrides } from '../../../core/rpc/contract/common';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { adminFetch } from '../../rpc/adminFetch';
import { readReply, replyError } from '../errorText';

export interface KamiRow {
  subId: number;
  code: string;
  labelZh: string;
  labelEn: string;
  existingOverrideRaw: string | null;
  status: 'idle' | 'running' | 'done' | 'skip' | 'error';
  reason: string;
  zh: string;
  en: string;
  error: string;
  checked: boolean;
}

const str = (value: unknown) => (typeof value === 'string' ? value : '');

/** A subcategory's stored overrides; anything unreadable counts as none. */
export function parseOverrides(raw: string | null | undefined): ContentOverrides {
  if (!raw) return {};
  try {
    const parsed: unknown = JSON.parse(raw);
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed)
      ? (parsed as ContentOverrides)
      : {};
  } catch {
    return {};
  }
}

/** The overrides to write for a row: the existing ones with the key-format segment replaced. */
export function mergedOverrides(row: KamiRow, formatSegId: string): ContentOverrides {
  return { ...parseOverrides(row.existingOverrideRaw), [formatSegId]: { zh: row.zh, en: row.en } };
}

async function postKami(body: object): Promise<Record<string, unknown>> {
  const response = await adminFetch('/api/admin/subcategory-kami', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  const reply = await readReply(response);
  if (!response.ok || replyError(reply)) throw new Error(replyError(reply));
  return reply;
}

/**
 * Plans the tool when it opens and then extracts one subcategory after another. Closing the
 * dialog unmounts the tool, which stops the loop before its next request.
 */
export function useKamiPlan(productId: number) {
  const t = useAdminTexts();
  const [planning, setPlanning] = useState(true);
  const [format, setFormat] = useState<{ id: string; label: string } | null>(null);
  const [rows, setRows] = useState<KamiRow[]>([]);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  // One token per opening: a closed (unmounted) tool flips it, and every step checks it.
  const alive = useRef({ current: true });

  const patch = (code: string, change: Partial<KamiRow>) =>
    setRows((was) => was.map((row) => (row.code === code ? { ...row, ...change } : row)));

  async function extract(code: string, token = alive.current): Promise<void> {
    if (!token.current) return;
    patch(code, { status: 'running', error: '' });
    try {
      const reply = await postKami({ mode: 'extract', productId, code });
      if (!token.current) return;
      const skip = reply.skip === true;
      const zh = str(reply.zh);
      patch(code, {
        status: skip ? 'skip' : 'done',
        reason: str(reply.reason),
        zh,
        en: str(reply.en),
        checked: !skip && zh.trim() !== '',
      });
    } catch (error) {
      if (!token.current) return;
      patch(code, {
        status: 'error',
        error: (error instanceof Error && error.message) || t('kamiExtractFail'),
      });
    }
  }

  useEffect(() => {
    const token = { current: true };
    alive.current = token;
    void (async () => {
      let planned: KamiRow[] = [];
      let formatId = '';
      try {
        const reply = await postKami({ mode: 'plan', productId });
        if (!token.current) return;
        formatId = str(reply.formatSegId);
        setFormat(formatId ? { id: formatId, label: str(reply.formatSegLabel) } : null);
        const subs = Array.isArray(reply.subcategories) ? reply.subcategories : [];
        planned = subs.map((raw: Record<string, unknown>) => ({
          subId: Number(raw.subId),
          code: str(raw.code),
          labelZh: str(raw.labelZh),
          labelEn: str(raw.labelEn),
          existingOverrideRaw:
            typeof raw.existingOverrideRaw === 'string' ? raw.existingOverrideRaw : null,
          status: 'idle',
          reason: '',
          zh: '',
          en: '',
          error: '',
          checked: false,
        }));
        setRows(planned);
      } catch (error) {
        if (token.current)
          toast.error((error instanceof Error && error.message) || t('kamiPlanFail'));
        return;
      } finally {
        if (token.current) setPlanning(false);
      }
      if (!formatId || planned.length === 0) return;
      for (let i = 0; i < planned.length; i++) {
        if (!token.current) return;
        setProgress({ done: i, total: planned.length });
        await extract(planned[i]!.code, token);
      }
      if (token.current) setProgress(null);
    })();
    return () => {
      token.current = false;
    };
    // Planned once per opening; the tool is remounted for another product.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [productId]);

  return { planning, format, rows, progress, patch, retry: (code: string) => extract(code) };
}
