import { useRef, useState } from 'react';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { secondaryButtonClass } from '../../ui/styles';
import { ConfirmDialog } from '../../ui/DialogFrame';
import { applyMerge, extractAttrsBatch, suggestMerge } from './plainCalls';
import { formatConfidence, highConfidence, type MergeGroup } from './rules';
import { useFailureToast, useReloadVariants } from './support';

interface MergePanelProps {
  codes: { category: string; subcategory: string };
  onClose: () => void;
}

const small = `${secondaryButtonClass} h-8 px-3`;

/** Attribute extraction in stoppable batches, merge suggestions and applying the sure ones. */
export function MergePanel({ codes, onClose }: MergePanelProps) {
  const t = useAdminTexts();
  const fail = useFailureToast();
  const reload = useReloadVariants();
  const [extracting, setExtracting] = useState(false);
  const [progress, setProgress] = useState<{ done: number; remaining: number } | null>(null);
  const stopAsked = useRef(false);
  const [suggesting, setSuggesting] = useState(false);
  const [groups, setGroups] = useState<MergeGroup[] | null>(null);
  const [applying, setApplying] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const sure = highConfidence(groups ?? []);

  const extract = async () => {
    if (extracting) {
      // The batch in flight finishes; the loop ends before asking for another.
      stopAsked.current = true;
      return;
    }
    stopAsked.current = false;
    setExtracting(true);
    let done = 0;
    try {
      for (;;) {
        const batch = await extractAttrsBatch(codes);
        done += batch.ok;
        setProgress({ done, remaining: batch.remaining ?? 0 });
        // A batch that handled nothing would be repeated forever, whatever is said to remain.
        if (!batch.remaining || !batch.processed || stopAsked.current) break;
      }
      toast.success(t('lvExtractDone'));
    } catch (error) {
      fail(error);
    } finally {
      setExtracting(false);
    }
  };

  const suggest = async (mode: 'attrs' | 'label') => {
    setSuggesting(true);
    try {
      setGroups(await suggestMerge(codes, mode));
    } catch (error) {
      fail(error);
    } finally {
      setSuggesting(false);
    }
  };

  const apply = async () => {
    setApplying(true);
    try {
      const applied = await applyMerge(codes, sure);
      toast.success(t('lvMergeApplied', { count: applied }));
      setGroups(null);
      await reload();
    } catch (error) {
      fail(error);
    } finally {
      setApplying(false);
    }
  };

  const busy = extracting || suggesting;
  const itemCount = sure.reduce((sum, group) => sum + group.members.length, 0);

  return (
    <section
      aria-label={t('lvMergePanelTitle', { count: groups?.length ?? 0 })}
      className="space-y-2 rounded-lg border border-dashed border-[var(--border)] p-3"
    >
      <h3 className="font-semibold">{`✦ ${t('lvMergePanelTitle', { count: groups?.length ?? 0 })}`}</h3>
      <div className="flex flex-wrap items-center gap-2">
        <button type="button" className={small} onClick={() => void extract()}>
          {extracting ? t('lvExtractStop') : `① ${t('lvExtractBtn')}`}
        </button>
        {progress && <span role="status">{t('lvExtractProgress', progress)}</span>}
        <button
          type="button"
          className={small}
          disabled={busy}
          onClick={() => void suggest('attrs')}
        >
          {busy ? t('loading') : `② ${t('lvSuggestBtn')}`}
        </button>
        <button
          type="button"
          className={small}
          disabled={busy}
          onClick={() => void suggest('label')}
        >
          {t('lvSuggestByLabelBtn')}
        </button>
        <button
          type="button"
          className={small}
          disabled={sure.length === 0 || applying}
          onClick={() => setConfirming(true)}
        >
          {t('lvApplyHighConf', { count: sure.length })}
        </button>
        <button type="button" className={small} onClick={onClose}>
          {t('collapseBtn')}
        </button>
      </div>
      {groups?.length === 0 && <p className="text-[var(--muted)]">{t('lvSuggestEmpty')}</p>}
      <ul className="space-y-2">
        {groups?.map((group) => (
          <li key={group.groupingKey} className="rounded border border-[var(--border)] p-2">
            <div className="flex gap-2">
              <span className="font-medium">{`✦ ${group.label || group.groupingKey}`}</span>
              <span className="text-[var(--muted)]">
                {t('lvConfidence', { value: formatConfidence(group.confidence) })}
              </span>
            </div>
            <ul className="text-xs">
              {group.members.map((member) => (
                <li key={`${member.supplierCode}-${member.externalId}`}>
                  {`${member.supplierCode} #${member.externalId} $${member.cost ?? '—'}`}
                </li>
              ))}
            </ul>
          </li>
        ))}
      </ul>
      {confirming && (
        <ConfirmDialog
          title={t('lvApplyConfirmTitle')}
          lines={[t('lvApplyConfirmDesc', { groups: sure.length, items: itemCount })]}
          confirm={t('lvApplyHighConf', { count: sure.length })}
          onClose={() => setConfirming(false)}
          onConfirm={() => void apply()}
        />
      )}
    </section>
  );
}
