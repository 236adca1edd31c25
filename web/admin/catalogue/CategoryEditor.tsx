import { useState } from 'react';
import type { AdminCategory } from '../../core/rpc/contract/categories';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { ProductIcon } from '../../core/ui/logo/ProductIcon';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { useCatalogue } from './catalogueContext';
import { ConfirmDialog, Field, Toggle } from '../ui/DialogFrame';
import { NameFields, type Names } from './NameFields';
import { OverrideBlock } from './OverrideBlock';
import { errorText, isUmbrella, nameIn, storedCategory } from './rules';

const namesOf = (c: AdminCategory): Names => ({
  zh: c.label_zh,
  en: c.label_en,
  ja: c.label_ja ?? '',
  ko: c.label_ko ?? '',
});

/** The chosen category's own fields; re-created (and so reset) when another one is chosen. */
export function CategoryEditor({ category }: { category: AdminCategory }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { reload, select } = useCatalogue();
  const upsert = rpc.categories.upsertCategory.useMutation();
  const remove = rpc.categories.removeCategory.useMutation();
  const setContent = rpc.categories.setCategoryContent.useMutation();
  const [names, setNames] = useState(() => namesOf(category));
  const [icon, setIcon] = useState(category.icon);
  const [sort, setSort] = useState(String(category.sort_order));
  const [enabled, setEnabled] = useState(category.enabled);
  const [confirming, setConfirming] = useState(false);

  const flip = async (next: boolean) => {
    setEnabled(next);
    try {
      await upsert.mutateAsync(storedCategory(category, next));
      await reload();
      toast.success(t(next ? 'toastEnabledFrontend' : 'toastDisabled'));
    } catch (error) {
      setEnabled(!next);
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  const save = async () => {
    const typed = Math.trunc(Number(sort));
    try {
      await upsert.mutateAsync({
        id: category.id,
        code: category.code,
        labelZh: names.zh,
        labelEn: names.en,
        labelJa: names.ja,
        labelKo: names.ko,
        icon,
        sortOrder: sort.trim() && Number.isFinite(typed) ? typed : 0,
        enabled,
      });
      await reload();
      toast.success(t('toastBasicSaved'));
    } catch (error) {
      toast.error(errorText(error, t('toastSaveFail')));
    }
  };

  const destroy = async () => {
    try {
      await remove.mutateAsync(category.id);
      select(null);
      await reload();
      toast.success(t('toastDeleted'));
    } catch (error) {
      toast.error(errorText(error, t('toastDeleteFail')));
    }
  };

  return (
    <div className="space-y-4 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-base font-semibold">{`${t('catLabelPrefix')}:${category.code}`}</h2>
        <button
          type="button"
          className={`${secondaryButtonClass} h-8 px-3 text-red-700 dark:text-red-400`}
          onClick={() => setConfirming(true)}
        >
          {t('delCategory')}
        </button>
      </div>
      <NameFields names={names} onChange={setNames} />
      <div className="grid items-end gap-3 sm:grid-cols-[auto_1fr_1fr]">
        <ProductIcon icon={icon || category.code} size={40} />
        <Field label={t('iconKeyField')} value={icon} onChange={setIcon} />
        <Field label={t('sortField')} type="number" value={sort} onChange={setSort} />
      </div>
      <div className="flex flex-wrap items-center gap-4">
        <Toggle
          label={t('enableFrontend')}
          checked={enabled}
          onChange={(next) => void flip(next)}
        />
        <button type="button" className={primaryButtonClass} onClick={() => void save()}>
          {t('saveBasic')}
        </button>
      </div>
      <section className="space-y-2 border-t border-[var(--border)] pt-3">
        <h3 className="text-sm font-semibold">{t('overrideWhole')}</h3>
        {isUmbrella(category.code) ? (
          <p className="text-sm text-[var(--muted)]">{t('overrideUmbrellaDisabled')}</p>
        ) : (
          <OverrideBlock
            categoryCode={category.code}
            stored={category.content_override}
            hint={t('overrideHint')}
            saveLabel={t('saveOverride')}
            onSave={async (overrides) => {
              await setContent.mutateAsync({ id: category.id, overrides });
              toast.success(t('toastOverrideSaved'));
              await reload();
            }}
          />
        )}
      </section>
      {confirming && (
        <ConfirmDialog
          title={t('delCategory')}
          lines={[
            t('confirmDelCat', { name: nameIn(category, language) }),
            t('confirmDelCatCount', { n: category.subcategories.length }),
          ]}
          confirm={t('adminDelete')}
          onConfirm={() => void destroy()}
          onClose={() => setConfirming(false)}
        />
      )}
    </div>
  );
}
