import { useState } from 'react';
import type { PendingLogicalVariant } from '../../../core/rpc/contract/categories';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { secondaryButtonClass } from '../../ui/styles';
import { resolvePending } from './plainCalls';
import { formatConfidence } from './rules';
import { useFailureToast, useReloadVariants } from './support';

interface PendingZoneProps {
  codes: { category: string; subcategory: string };
  /** The list's pending count; nothing is asked while it is 0. */
  count: number;
}

const small = `${secondaryButtonClass} h-8 px-3`;

const pendingName = (item: PendingLogicalVariant) =>
  item.labelZh?.trim() || item.labelEn?.trim() || `lv#${item.id}`;

export function PendingZone({ codes, count }: PendingZoneProps) {
  const t = useAdminTexts();
  const fail = useFailureToast();
  const reload = useReloadVariants();
  const pending = rpc.categories.listPendingLogicalVariants.useQuery(codes, {
    enabled: count > 0,
  });
  const [resolving, setResolving] = useState<ReadonlySet<number>>(new Set());
  const items = count > 0 ? (pending.data?.items ?? []) : [];

  const resolve = async (item: PendingLogicalVariant, action: 'confirm' | 'reject') => {
    setResolving((current) => new Set(current).add(item.id));
    try {
      await resolvePending(item.id, action, item.targetLvId);
      toast.success(t(action === 'confirm' ? 'lvPendingConfirmed' : 'lvPendingRejected'));
      // Reloads the pending list and the variant list together.
      await reload();
    } catch (error) {
      fail(error);
    } finally {
      setResolving((current) => {
        const next = new Set(current);
        next.delete(item.id);
        return next;
      });
    }
  };

  return (
    <section aria-label={t('lvPendingZoneTitle', { count })} className="space-y-2">
      <h3 className="font-semibold">{`⏳ ${t('lvPendingZoneTitle', { count })}`}</h3>
      <p className="text-[var(--muted)]">{t('lvPendingZoneHint')}</p>
      {items.length === 0 && <p className="text-[var(--muted)]">{t('lvPendingEmpty')}</p>}
      <ul className="space-y-2">
        {items.map((item) => {
          const busy = resolving.has(item.id);
          return (
            <li
              key={item.id}
              className="flex flex-wrap items-center gap-2 rounded border border-[var(--border)] p-2"
            >
              <span className="text-xs">
                {item.members.map((m) => `${m.supplierCode} #${m.externalId}`).join(', ')}
              </span>
              <span className="font-medium">{pendingName(item)}</span>
              <span>
                {`→ ${
                  item.targetLvId != null || item.targetLabel
                    ? t('lvPendingMergeInto', { name: item.targetLabel ?? '' })
                    : t('lvPendingStandalone')
                }`}
              </span>
              {item.confidence != null && (
                <span className="text-[var(--muted)]">
                  {t('lvConfidence', { value: formatConfidence(item.confidence) })}
                </span>
              )}
              <button
                type="button"
                className={small}
                disabled={busy}
                onClick={() => void resolve(item, 'confirm')}
              >
                {`✅ ${t('lvPendingConfirm')}`}
              </button>
              <button
                type="button"
                className={small}
                disabled={busy}
                onClick={() => void resolve(item, 'reject')}
              >
                {`❌ ${t('lvPendingReject')}`}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
