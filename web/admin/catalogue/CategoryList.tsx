import { useState } from 'react';
import type { AdminCategory, AdminSubcategory } from '../../core/rpc/contract/categories';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { ProductIcon } from '../../core/ui/logo/ProductIcon';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { secondaryButtonClass } from '../ui/styles';
import { useDragReorder } from '../ui/useDragReorder';
import { useCatalogue } from './catalogueContext';
import { PromptDialog } from '../ui/DialogFrame';
import { DragGrip, DropSlot } from './DragBits';
import { errorText, nameIn, storedCategory } from './rules';

interface Props {
  categories: AdminCategory[];
  selectedId: number | null;
  subDrag: AdminSubcategory | null;
  variantDrag: boolean;
  onCategoryDrag: (id: number | null) => void;
  onReorder: (ids: number[]) => void;
}

const chipClass =
  'rounded-full px-2 py-0.5 text-xs font-medium focus-visible:outline-2 focus-visible:outline-[var(--accent)]';

export function CategoryList(props: Props) {
  const { categories, selectedId, subDrag, variantDrag } = props;
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { open, select, reload } = useCatalogue();
  const upsert = rpc.categories.upsertCategory.useMutation();
  const [asking, setAsking] = useState(false);

  const listRef = useDragReorder<HTMLUListElement>((ids) => props.onReorder(ids.map(Number)), {
    prefixes: ['demote:'],
    onDragState: (id) => props.onCategoryDrag(id === null ? null : Number(id)),
    onDrop: (key, id) =>
      open({ kind: 'demote', sourceId: Number(id), targetId: Number(key.slice('demote:'.length)) }),
  });

  const create = async (code: string) => {
    try {
      const { id } = await upsert.mutateAsync({
        code,
        labelZh: code,
        labelEn: code,
        icon: 'user-circle',
        sortOrder: categories.length + 1,
        enabled: true,
      });
      await reload();
      select(id);
      toast.success(t('toastCatCreated'));
    } catch (error) {
      toast.error(errorText(error, t('toastCreateFail')));
    }
  };

  const flip = async (category: AdminCategory) => {
    try {
      await upsert.mutateAsync(storedCategory(category, !category.enabled));
      await reload();
      toast.success(t(category.enabled ? 'toastDisabled' : 'toastEnabled'));
    } catch (error) {
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  const demote = (category: AdminCategory) => {
    const target = categories.find((c) => c.id !== category.id);
    if (target) open({ kind: 'demote', sourceId: category.id, targetId: target.id });
  };

  return (
    <section
      aria-labelledby="cat-list-heading"
      className="relative space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
    >
      {subDrag && (
        <DropSlot
          dropKey="promote"
          className="fixed! inset-x-2 top-2 z-50 md:relative! md:inset-auto"
        >
          {t('catPromoteZone')}
        </DropSlot>
      )}
      <div className="flex items-center justify-between gap-2">
        <h2 id="cat-list-heading" className="text-base font-semibold">
          {t('catList')}
        </h2>
        <button
          type="button"
          className={`${secondaryButtonClass} h-8 px-3`}
          onClick={() => setAsking(true)}
        >
          {t('newCategory')}
        </button>
      </div>
      <p className="text-xs text-[var(--muted)]">{t('catSystemHint')}</p>
      <ul ref={listRef} className="space-y-1.5">
        {categories.map((category) => (
          <li
            key={category.id}
            data-drag-id={category.id}
            data-category-code={category.code}
            className={
              'relative z-10 flex items-center gap-2 rounded-lg border bg-[var(--surface)] p-2 ' +
              (category.id === selectedId
                ? 'border-emerald-600 dark:border-emerald-400'
                : 'border-[var(--border)]')
            }
          >
            <DragGrip label={t('dragToReorder')} />
            <button
              type="button"
              aria-current={category.id === selectedId || undefined}
              onClick={() => select(category.id)}
              className="flex min-w-0 flex-1 items-center gap-2 text-left focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
            >
              <ProductIcon icon={category.icon || category.code} size={32} />
              <span className="min-w-0">
                <span className="block truncate text-sm font-medium">
                  {nameIn(category, language)}
                </span>
                <span className="block truncate text-xs text-[var(--muted)]">
                  {`${category.code} · ${category.subcategories.length} ${t('subcatsLabel')}`}
                </span>
              </span>
            </button>
            <button
              type="button"
              title={t(category.enabled ? 'clickDisable' : 'clickEnable')}
              onClick={() => void flip(category)}
              className={`${chipClass} ${
                category.enabled
                  ? 'bg-emerald-100 text-emerald-800 dark:bg-emerald-900 dark:text-emerald-200'
                  : 'bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200'
              }`}
            >
              {t(category.enabled ? 'catEnabledTag' : 'catDisabledTag')}
            </button>
            <button
              type="button"
              className={`${chipClass} border border-[var(--border)]`}
              onClick={() => demote(category)}
            >
              {t('catDemoteBtn')}
            </button>
            {subDrag && subDrag.category_id !== category.id && (
              <DropSlot dropKey={`mergesub:${category.id}`} overlay>
                {`↘ ${t('catMergeSubSlot')}`}
              </DropSlot>
            )}
            {variantDrag && (
              <DropSlot dropKey={`movevar-cat:${category.id}`} overlay>
                {`→ ${t('catMoveVarSlot')}`}
              </DropSlot>
            )}
          </li>
        ))}
      </ul>
      {subDrag && <DropSlot dropKey="promote" overlay under />}
      {asking && (
        <PromptDialog
          title={t('newCategory')}
          label={t('promptCatCode')}
          confirm={t('adminCreate')}
          onSubmit={(code) => void create(code)}
          onClose={() => setAsking(false)}
        />
      )}
    </section>
  );
}
