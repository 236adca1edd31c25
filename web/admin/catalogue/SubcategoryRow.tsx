import { useState } from 'react';
import type { AdminCategory, AdminSubcategory } from '../../core/rpc/contract/categories';
import type { SourcingMode } from '../../core/rpc/contract/common';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { useCatalogue } from './catalogueContext';
import { ConfirmDialog } from '../ui/DialogFrame';
import { DragGrip, DropSlot } from './DragBits';
import { EditSection } from './EditSection';
import { OverrideBlock } from './OverrideBlock';
import {
  errorText,
  linkSummary,
  modeOf,
  nameIn,
  overridePreview,
  parseOverrides,
  storedSubcategory,
} from './rules';
import { SupplierSection } from './SupplierSection';
import { LogicalVariantsSection } from './variants/LogicalVariantsSection';

export type RowSection = 'supplier' | 'content' | 'variants' | 'edit';

const smallButton =
  'rounded-md border border-[var(--border)] px-2 py-1 text-xs hover:bg-black/5 focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10';

interface Props {
  category: AdminCategory;
  sub: AdminSubcategory;
  section: RowSection | null;
  onSection: (section: RowSection) => void;
  onSectionClose: () => void;
  highlighted: boolean;
  variantDrag: boolean;
  focusExternalId: number | null;
  onFocusDone: () => void;
}

export function SubcategoryRow(props: Props) {
  const { category, sub, section } = props;
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { suppliers, open, reload, categories } = useCatalogue();
  const upsert = rpc.categories.upsertSubcategory.useMutation();
  const remove = rpc.categories.removeSubcategory.useMutation();
  const setContent = rpc.categories.setSubcategoryContent.useMutation();
  const [mode, setMode] = useState<SourcingMode>(modeOf(sub));
  const [confirming, setConfirming] = useState(false);
  const hasOverride = Object.keys(parseOverrides(sub.content_override)).length > 0;
  const preview = overridePreview(sub.content_override, language);
  const name = nameIn(sub, language);

  const flipMode = async () => {
    const next: SourcingMode = mode === 'direct' ? 'pool' : 'direct';
    setMode(next);
    try {
      await upsert.mutateAsync({ ...storedSubcategory(sub), sourcingMode: next });
      await reload();
      toast.success(t('toastSaved'));
    } catch (error) {
      setMode(mode);
      toast.error(errorText(error, t('toastSaveFail')));
    }
  };

  const destroy = async () => {
    try {
      await remove.mutateAsync(sub.id);
      await reload();
      toast.success(t('toastDeleted'));
    } catch (error) {
      toast.error(errorText(error, t('toastDeleteFail')));
    }
  };

  const tabs: Array<[RowSection, string]> = [
    ['supplier', t('tabSupplier')],
    ['content', t('contentTag')],
    ['variants', t('tabVariants')],
    ['edit', t('tabEdit')],
  ];
  const others = categories.filter((c) => c.id !== category.id);

  return (
    <li
      data-drag-id={sub.id}
      data-subcategory-code={sub.code}
      className={
        'relative rounded-lg border bg-[var(--surface)] p-3 transition-shadow ' +
        (props.highlighted ? 'border-amber-500 ring-2 ring-amber-400' : 'border-[var(--border)]')
      }
    >
      <div className="flex flex-wrap items-center gap-2">
        <DragGrip label={t('dragToReorder')} />
        <span className="font-medium">{name}</span>
        <span className="text-xs text-[var(--muted)]">{sub.code}</span>
        {!sub.enabled && (
          <span className="rounded bg-slate-200 px-1.5 text-xs dark:bg-slate-700">
            {t('disabledTag')}
          </span>
        )}
        {hasOverride && (
          <span className="rounded bg-sky-100 px-1.5 text-xs text-sky-800 dark:bg-sky-900 dark:text-sky-200">
            {t('contentTag')}
          </span>
        )}
        <span className="min-w-0 truncate text-xs text-[var(--muted)]">
          {sub.supplier_links.length
            ? linkSummary(sub.supplier_links, suppliers)
            : t('noSupplierLinked')}
        </span>
      </div>
      {preview && <p className="mt-1 truncate text-xs text-[var(--muted)]">{preview}</p>}
      <div className="mt-2 flex flex-wrap items-center gap-1.5">
        <button
          type="button"
          title={t('sourcingModeHint')}
          onClick={() => void flipMode()}
          className={`${smallButton} ${mode === 'direct' ? 'bg-violet-100 text-violet-800 dark:bg-violet-900 dark:text-violet-200' : ''}`}
        >
          {t(mode === 'direct' ? 'sourcingModeDirectTag' : 'sourcingModePoolTag')}
        </button>
        {tabs.map(([key, label]) => (
          <button
            key={key}
            type="button"
            aria-expanded={section === key}
            onClick={() => props.onSection(key)}
            className={`${smallButton} ${section === key ? 'bg-black/10 dark:bg-white/15' : ''}`}
          >
            {label}
          </button>
        ))}
        <button
          type="button"
          className={smallButton}
          disabled={others.length === 0}
          onClick={() => others[0] && open({ kind: 'moveSub', sub, targetId: others[0].id })}
        >
          {t('catMoveSubBtn')}
        </button>
        <button
          type="button"
          className={smallButton}
          onClick={() => open({ kind: 'promote', sub, parent: category })}
        >
          {t('catPromoteBtn')}
        </button>
        <button
          type="button"
          className={`${smallButton} text-red-700 dark:text-red-400`}
          onClick={() => setConfirming(true)}
        >
          {t('deleteBtn')}
        </button>
      </div>
      {section && (
        <div className="mt-3 border-t border-[var(--border)] pt-3">
          {section === 'edit' && (
            <EditSection category={category} sub={sub} mode={mode} onDone={props.onSectionClose} />
          )}
          {section === 'supplier' && <SupplierSection sub={sub} />}
          {section === 'content' && (
            <OverrideBlock
              categoryCode={category.code}
              stored={sub.content_override}
              hint={t('subOverrideHint')}
              saveLabel={t('saveSubContent')}
              onSave={async (overrides) => {
                await setContent.mutateAsync({ id: sub.id, overrides });
                toast.success(t('toastSubContentSaved'));
                await reload();
              }}
            />
          )}
          {section === 'variants' && (
            <LogicalVariantsSection
              category={category}
              subcategory={sub}
              suppliers={suppliers}
              focusExternalId={props.focusExternalId}
              onFocusDone={props.onFocusDone}
              onMoveVariant={(variant) => open({ kind: 'moveVar', variant, targetSubId: null })}
            />
          )}
        </div>
      )}
      {props.variantDrag && (
        <DropSlot dropKey={`movevar-sub:${sub.id}`} overlay>
          {`→ ${t('catMoveVarSlot')}`}
        </DropSlot>
      )}
      {confirming && (
        <ConfirmDialog
          title={t('deleteBtn')}
          lines={[t('confirmDelSub', { name })]}
          confirm={t('adminDelete')}
          onConfirm={() => void destroy()}
          onClose={() => setConfirming(false)}
        />
      )}
    </li>
  );
}
