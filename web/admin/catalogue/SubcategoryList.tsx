import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { AdminCategory } from '../../core/rpc/contract/categories';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import type { CategoryFocus } from '../routes/AdminRouteProvider';
import { secondaryButtonClass } from '../ui/styles';
import { useDragReorder } from '../ui/useDragReorder';
import { useCatalogue } from './catalogueContext';
import { PromptDialog } from '../ui/DialogFrame';
import { applyOrder, errorText } from './rules';
import { SubcategoryRow, type RowSection } from './SubcategoryRow';

const HIGHLIGHT_MS = 1800;

interface Props {
  category: AdminCategory;
  focus: CategoryFocus | null;
  onFocusDone: () => void;
  variantDrag: boolean;
}

export function SubcategoryList({ category, focus, onFocusDone, variantDrag }: Props) {
  const t = useAdminTexts();
  const { open, reload, setSubDrag } = useCatalogue();
  const upsert = rpc.categories.upsertSubcategory.useMutation();
  const reorder = rpc.categories.reorderSubcategories.useMutation();
  const [order, setOrder] = useState<number[] | null>(null);
  const [sections, setSections] = useState<Record<number, RowSection | null>>({});
  const [asking, setAsking] = useState(false);
  const listNode = useRef<HTMLUListElement | null>(null);
  const subs = useMemo(
    () => applyOrder(category.subcategories, order),
    [category.subcategories, order],
  );

  const onReorder = async (ids: number[]) => {
    setOrder(ids);
    try {
      await reorder.mutateAsync({ categoryId: category.id, ids });
      await reload();
      setOrder(null);
    } catch (error) {
      setOrder(null);
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  const dragRef = useDragReorder<HTMLUListElement>((ids) => void onReorder(ids.map(Number)), {
    prefixes: ['promote', 'mergesub:'],
    onDragState: (id) => setSubDrag(subs.find((s) => String(s.id) === id) ?? null),
    onDrop: (key, id) => {
      const sub = subs.find((s) => String(s.id) === id);
      if (!sub) return;
      if (key === 'promote') open({ kind: 'promote', sub, parent: category });
      if (key.startsWith('mergesub:')) {
        const targetId = Number(key.slice('mergesub:'.length));
        if (targetId !== category.id) open({ kind: 'moveSub', sub, targetId });
      }
    },
  });
  const ref = useCallback(
    (node: HTMLUListElement | null) => {
      listNode.current = node;
      return dragRef(node);
    },
    [dragRef],
  );

  // A focus request names a subcategory: it is brought into view, then either its variants open
  // for the variant list to finish the focus, or the row is flashed for a moment.
  const focused = focus
    ? category.subcategories.find((s) => s.code === focus.subcategoryCode)
    : undefined;
  const focusExternalId =
    focus?.variantExternalId != null && Number.isFinite(Number(focus.variantExternalId))
      ? Number(focus.variantExternalId)
      : null;
  useEffect(() => {
    if (!focus) return;
    if (!focused) {
      onFocusDone();
      return;
    }
    listNode.current
      ?.querySelector(`[data-drag-id="${focused.id}"]`)
      ?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    if (focusExternalId !== null) return;
    const timer = window.setTimeout(onFocusDone, HIGHLIGHT_MS);
    return () => window.clearTimeout(timer);
  }, [focus, focused, focusExternalId, onFocusDone]);
  const sectionOf = (id: number): RowSection | null =>
    id in sections
      ? (sections[id] ?? null)
      : focused?.id === id && focusExternalId !== null
        ? 'variants'
        : null;

  const create = async (code: string) => {
    try {
      await upsert.mutateAsync({
        categoryId: category.id,
        code,
        labelZh: code,
        labelEn: code,
        sortOrder: category.subcategories.length + 1,
        enabled: true,
      });
      await reload();
      toast.success(t('toastSubCreated'));
    } catch (error) {
      toast.error(errorText(error, t('toastCreateFail')));
    }
  };

  return (
    <section
      aria-labelledby="subcat-heading"
      className="space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
    >
      <div className="flex items-center justify-between gap-2">
        <h3 id="subcat-heading" className="text-base font-semibold">
          {`${t('subcatsLabel')} (${subs.length})`}
        </h3>
        <button
          type="button"
          className={`${secondaryButtonClass} h-8 px-3`}
          onClick={() => setAsking(true)}
        >
          {t('newSubcat')}
        </button>
      </div>
      {subs.length === 0 && <p className="text-sm text-[var(--muted)]">{t('noSubcats')}</p>}
      <ul ref={ref} className="space-y-2">
        {subs.map((sub) => (
          <SubcategoryRow
            key={sub.id}
            category={category}
            sub={sub}
            section={sectionOf(sub.id)}
            onSection={(section) =>
              setSections((was) => ({
                ...was,
                [sub.id]: sectionOf(sub.id) === section ? null : section,
              }))
            }
            onSectionClose={() => setSections((was) => ({ ...was, [sub.id]: null }))}
            highlighted={focused?.id === sub.id && focusExternalId === null}
            variantDrag={variantDrag}
            focusExternalId={focused?.id === sub.id ? focusExternalId : null}
            onFocusDone={onFocusDone}
          />
        ))}
      </ul>
      {asking && (
        <PromptDialog
          title={t('newSubcat')}
          label={t('promptSubCode')}
          confirm={t('adminCreate')}
          onSubmit={(code) => void create(code)}
          onClose={() => setAsking(false)}
        />
      )}
    </section>
  );
}
