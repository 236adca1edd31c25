import { useState } from 'react';
import { rpc, useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass, secondaryButtonClass } from '../../ui/styles';
import { ConfirmDialog } from '../ConfirmDialog';
import { errorText } from '../errorText';
import { mergedOverrides, useKamiPlan, type KamiRow } from './useKamiPlan';

const areaClass = `${inputClass} h-auto min-h-20 py-2 font-mono text-xs`;

/** Writes, per subcategory of the platform, its own version of the key-format segment. */
export function KamiTool({ productId, onClose }: { productId: number; onClose: () => void }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const utils = useRpcUtils();
  const setContent = rpc.categories.setSubcategoryContent.useMutation();
  const { planning, format, rows, progress, patch, retry } = useKamiPlan(productId);
  const [writing, setWriting] = useState(false);
  const extracting = progress !== null || rows.some((row) => row.status === 'running');
  const checked = rows.filter((row) => row.checked);

  async function write() {
    if (!format) return;
    const ready = checked.filter((row) => row.status !== 'error' && row.zh.trim() !== '');
    if (ready.length === 0) {
      toast.error(t('kamiNothingChecked'));
      return;
    }
    setWriting(true);
    try {
      for (const row of ready) {
        await setContent.mutateAsync({ id: row.subId, overrides: mergedOverrides(row, format.id) });
      }
      toast.success(t('kamiWriteSuccess', { count: ready.length }));
      void utils.categories.listAdmin.invalidate();
      onClose();
    } catch (error) {
      toast.error(errorText(error) || t('kamiWriteFail'));
    } finally {
      setWriting(false);
    }
  }

  const status = (row: KamiRow) => {
    if (row.status === 'running') return t('kamiStRunning');
    if (row.status === 'done') return t('kamiStDone');
    if (row.status === 'skip') return t('kamiSkipBadge', { reason: row.reason });
    if (row.status === 'error') return row.error;
    return '';
  };

  const header = format
    ? t('kamiFormatSegLabel', { seg: format.label || format.id })
    : t('kamiNoFormatSeg');
  const body = () => {
    if (!planning && !format) return <p>{t('kamiNoFormatSeg')}</p>;
    if (rows.length === 0) return <p>{planning ? t('kamiPlanning') : t('kamiNoSubcategories')}</p>;
    return (
      <ul className="space-y-3">
        {rows.map((row) => (
          <li
            key={row.code}
            data-kami-row={row.code}
            className="space-y-2 rounded-lg border border-[var(--border)] p-3"
          >
            <div className="flex flex-wrap items-center gap-2">
              <label className="flex items-center gap-2">
                <input
                  type="checkbox"
                  checked={row.checked}
                  disabled={row.status === 'running'}
                  onChange={(event) => patch(row.code, { checked: event.target.checked })}
                />
                <span>{`${row.labelZh} / ${row.labelEn} (${row.code})`}</span>
              </label>
              <span className="text-xs text-[var(--muted-foreground)]">{status(row)}</span>
              {row.status === 'error' ? (
                <button
                  type="button"
                  className={secondaryButtonClass}
                  onClick={() => void retry(row.code)}
                >
                  {t('kamiRetry')}
                </button>
              ) : null}
            </div>
            {row.existingOverrideRaw ? (
              <p className="text-xs text-amber-700 dark:text-amber-300">
                {t('kamiHasOverrideWarn')}
              </p>
            ) : null}
            {row.zh || row.en || row.status === 'done' || row.status === 'skip' ? (
              <div className="grid gap-2 sm:grid-cols-2">
                <textarea
                  aria-label={`${t('kamiColZh')} ${row.code}`}
                  className={areaClass}
                  value={row.zh}
                  onChange={(event) => patch(row.code, { zh: event.target.value })}
                />
                <textarea
                  aria-label={`${t('kamiColEn')} ${row.code}`}
                  className={areaClass}
                  value={row.en}
                  onChange={(event) => patch(row.code, { en: event.target.value })}
                />
              </div>
            ) : null}
          </li>
        ))}
      </ul>
    );
  };

  return (
    <ConfirmDialog
      wide
      title={t('kamiModalTitle')}
      confirmLabel={t('kamiConfirmWrite', { count: checked.length })}
      cancelLabel={t('kamiCancel')}
      confirmDisabled={planning || extracting || writing || !format || checked.length === 0}
      cancelDisabled={writing}
      onConfirm={() => void write()}
      onClose={onClose}
    >
      <p className="text-xs text-[var(--muted-foreground)]">
        {header}
        {progress ? ` · ${t('kamiRunning', { done: progress.done, total: progress.total })}` : ''}
      </p>
      <div lang={language}>{body()}</div>
    </ConfirmDialog>
  );
}
