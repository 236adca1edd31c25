import { useCallback, useEffect, useMemo, useState } from 'react';
import type { AdminSubcategory } from '../../core/rpc/contract/categories';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminCategoryFocus, type CategoryFocus } from '../routes/AdminRouteProvider';
import { CatalogueContext, type CatalogueScreenApi, type Structural } from './catalogueContext';
import { CategoryEditor } from './CategoryEditor';
import { CategoryList } from './CategoryList';
import { DirectModeCard } from './DirectModeCard';
import { StructuralDialog } from './dialogs/StructuralDialog';
import { applyOrder, errorText } from './rules';
import { SubcategoryList } from './SubcategoryList';

/** The categories panel: direct mode on top, the platforms on the left, the chosen one on the right. */
export default function CategoriesScreen() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const list = rpc.categories.listAdmin.useQuery();
  const suppliers = rpc.suppliers.list.useQuery();
  const reorder = rpc.categories.reorderCategories.useMutation();
  const [chosenId, setChosenId] = useState<number | null>(null);
  const [order, setOrder] = useState<number[] | null>(null);
  const [dialog, setDialog] = useState<Structural | null>(null);
  const [subDrag, setSubDrag] = useState<AdminSubcategory | null>(null);
  const [variantDrag, setVariantDrag] = useState(false);
  const [catDrag, setCatDrag] = useState<number | null>(null);
  const [focus, setFocus] = useState<CategoryFocus | null>(null);
  const { categoryFocus, clearCategoryFocus } = useAdminCategoryFocus();

  const serverList = list.data;
  const categories = useMemo(() => applyOrder(serverList ?? [], order), [serverList, order]);
  const selected = categories.find((c) => c.id === chosenId) ?? categories[0] ?? null;

  const reload = useCallback(() => utils.categories.listAdmin.invalidate(), [utils]);
  const focusDone = useCallback(() => setFocus(null), []);

  // A request from another panel: select its category here, keep the rest for the rows below,
  // and clear the shared request so that it is taken once.
  const [takenFocus, setTakenFocus] = useState<CategoryFocus | null>(null);
  if (categoryFocus && serverList && categoryFocus !== takenFocus) {
    setTakenFocus(categoryFocus);
    const target = serverList.find((c) => c.code === categoryFocus.categoryCode);
    if (target) setChosenId(target.id);
    setFocus(categoryFocus);
  }
  useEffect(() => {
    if (categoryFocus && categoryFocus === takenFocus) clearCategoryFocus();
  }, [categoryFocus, takenFocus, clearCategoryFocus]);

  const api = useMemo<CatalogueScreenApi>(
    () => ({
      categories,
      suppliers: suppliers.data ?? [],
      open: setDialog,
      select: setChosenId,
      reload,
      setSubDrag,
      setVariantDrag,
    }),
    [categories, suppliers.data, reload],
  );

  const onReorder = async (ids: number[]) => {
    setOrder(ids);
    try {
      await reorder.mutateAsync({ ids });
      await reload();
      setOrder(null);
    } catch (error) {
      setOrder(null);
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  const afterStructural = async (categoryId: number | null, dropOrder: boolean) => {
    if (dropOrder) setOrder(null);
    await reload();
    if (categoryId !== null) setChosenId(categoryId);
  };

  return (
    <CatalogueContext.Provider value={api}>
      <div className="space-y-4">
        <DirectModeCard />
        {list.isPending ? (
          <div aria-busy="true" className="grid gap-4 md:grid-cols-[320px_1fr]">
            <div className="h-64 animate-pulse rounded-xl bg-black/5 dark:bg-white/10" />
            <div className="h-64 animate-pulse rounded-xl bg-black/5 dark:bg-white/10" />
          </div>
        ) : (
          <div className="grid items-start gap-4 md:grid-cols-[320px_1fr]">
            <CategoryList
              categories={categories}
              selectedId={selected?.id ?? null}
              subDrag={subDrag}
              variantDrag={variantDrag}
              onCategoryDrag={setCatDrag}
              onReorder={(ids) => void onReorder(ids)}
            />
            {selected ? (
              <section
                aria-label={`${t('catLabelPrefix')}:${selected.code}`}
                className="relative space-y-4"
              >
                <CategoryEditor key={selected.id} category={selected} />
                <SubcategoryList
                  key={`subs-${selected.id}`}
                  category={selected}
                  focus={focus}
                  onFocusDone={focusDone}
                  variantDrag={variantDrag}
                />
                <DemoteOverlay shownId={selected.id} draggedId={catDrag} />
              </section>
            ) : (
              <p className="rounded-xl border border-dashed border-[var(--border)] p-8 text-center text-sm text-[var(--muted)]">
                {t('selectOrNew')}
              </p>
            )}
          </div>
        )}
      </div>
      {dialog && (
        <StructuralDialog
          dialog={dialog}
          onClose={() => setDialog(null)}
          onDone={(categoryId, dropOrder) => void afterStructural(categoryId, dropOrder)}
        />
      )}
    </CatalogueContext.Provider>
  );
}

/** Shown over the right pane while another category is dragged: dropping demotes into this one. */
function DemoteOverlay({ shownId, draggedId }: { shownId: number; draggedId: number | null }) {
  const t = useAdminTexts();
  if (draggedId === null || draggedId === shownId) return null;
  return (
    <div
      data-cross-drop={`demote:${shownId}`}
      className="absolute inset-0 z-40 flex items-center justify-center rounded-xl border-2 border-dashed border-emerald-600 bg-emerald-50/80 text-base font-semibold text-emerald-800 data-[hot=1]:bg-emerald-100 dark:bg-emerald-950/80 dark:text-emerald-200 dark:data-[hot=1]:bg-emerald-900"
    >
      {`↓ ${t('catDemoteIntoPane')}`}
    </div>
  );
}
