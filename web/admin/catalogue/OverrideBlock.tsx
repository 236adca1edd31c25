import { useState } from 'react';
import type { ContentOverrides } from '../../core/rpc/contract/common';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { primaryButtonClass } from '../ui/styles';
import { errorText, parseOverrides } from './rules';
import { SegmentOverrideEditor } from './SegmentOverrideEditor';

/** A content override over a platform's base segments, with its hint and save button. */
export function OverrideBlock(props: {
  categoryCode: string;
  stored: string | null | undefined;
  hint: string;
  saveLabel: string;
  onSave: (overrides: ContentOverrides) => Promise<void>;
}) {
  const t = useAdminTexts();
  const base = rpc.categories.baseSegments.useQuery({ category: props.categoryCode });
  const [value, setValue] = useState(() => parseOverrides(props.stored));
  const save = async () => {
    try {
      await props.onSave(value);
    } catch (error) {
      toast.error(errorText(error, t('toastSaveFail')));
    }
  };
  return (
    <div className="space-y-2">
      <p className="text-xs text-[var(--muted)]">{props.hint}</p>
      {base.data ? (
        <SegmentOverrideEditor base={base.data.segments} value={value} onChange={setValue} />
      ) : (
        <div
          aria-busy="true"
          className="h-16 animate-pulse rounded-lg bg-black/5 dark:bg-white/10"
        />
      )}
      <button type="button" className={primaryButtonClass} onClick={() => void save()}>
        {props.saveLabel}
      </button>
    </div>
  );
}
