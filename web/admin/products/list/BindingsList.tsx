import { useState } from 'react';
import type { ProductBinding } from '../../../core/rpc/contract/unifiedProducts';
import { rpc, useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import type { AdminLanguage } from '../../i18n/AdminMessages';
import { ConfirmDialog } from '../ConfirmDialog';
import { errorText } from '../errorText';

interface Props {
  productId: number;
  productKey: string;
  /** The product has bindings at all; without any there is nothing to ask for. */
  enabled: boolean;
}

interface Group {
  key: string;
  heading: string;
  items: ProductBinding[];
}

/** Bindings grouped by category and subcategory, in the order the service lists them. */
export function groupBindings(
  bindings: readonly ProductBinding[],
  language: AdminLanguage,
  allSubcats: string,
): Group[] {
  const groups = new Map<string, Group>();
  for (const b of bindings) {
    const key = `${b.category}\u0000${b.subcategory ?? ''}`;
    let group = groups.get(key);
    if (!group) {
      const cat = (language === 'zh' ? b.categoryLabelZh : b.categoryLabelEn) || b.category;
      const sub = b.subcategory
        ? (language === 'zh' ? b.subcategoryLabelZh : b.subcategoryLabelEn) || b.subcategory
        : allSubcats;
      group = { key, heading: `${cat} › ${sub}`, items: [] };
      groups.set(key, group);
    }
    group.items.push(b);
  }
  return [...groups.values()];
}

export function BindingsList({ productId, productKey, enabled }: Props) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const utils = useRpcUtils();
  const query = rpc.unifiedProducts.listProductBindings.useQuery(
    { productId },
    { enabled, staleTime: 5_000 },
  );
  const remove = rpc.unifiedProducts.removeProductBinding.useMutation();
  const [removing, setRemoving] = useState<ProductBinding | null>(null);
  const bindings = query.data ?? [];
  const supplierOf = (b: ProductBinding) => b.supplierName || `#${b.supplierId}`;
  const variantOf = (b: ProductBinding) =>
    b.variantExternalId === null || b.variantExternalId === undefined
      ? t('uplAllVariants')
      : (language === 'zh' ? b.variantLabelZh : b.variantLabelEn) || `#${b.variantExternalId}`;
  const nameOf = (b: ProductBinding) => `${supplierOf(b)} · ${variantOf(b)}`;

  async function confirmRemove(binding: ProductBinding) {
    setRemoving(null);
    try {
      await remove.mutateAsync({ id: binding.id });
      toast.success(t('uplBindingRemoved'));
      void utils.unifiedProducts.listForAdmin.invalidate();
      void utils.unifiedProducts.listProductBindings.invalidate({ productId });
      void utils.unifiedProducts.baseProductDetail.invalidate(productKey);
    } catch (error) {
      toast.error(errorText(error) || t('uplAssignFail'));
    }
  }

  if (enabled && query.isLoading) {
    return (
      <div aria-busy="true" className="mt-2 space-y-1">
        <div className="h-6 animate-pulse rounded bg-black/5 dark:bg-white/10" />
        <div className="h-6 animate-pulse rounded bg-black/5 dark:bg-white/10" />
      </div>
    );
  }

  return (
    <div className="mt-2 space-y-2">
      {groupBindings(bindings, language, t('uplAllSubcats')).map((group) => (
        <section key={group.key}>
          <h5 className="text-xs font-medium text-[var(--muted-foreground)]">
            {group.heading} ({group.items.length})
          </h5>
          <ul className="space-y-1">
            {group.items.map((b) => (
              <li
                key={b.id}
                data-binding={b.id}
                className="flex flex-wrap items-center gap-2 text-sm"
              >
                <span>{supplierOf(b)}</span>
                <span className="text-[var(--muted-foreground)]">{variantOf(b)}</span>
                {b.isPrimary ? (
                  <span
                    className="rounded-full bg-emerald-100 px-2 text-xs text-emerald-800 dark:bg-emerald-900/40 dark:text-emerald-200"
                    title={t('uplBindingPrimaryHint')}
                  >
                    {t('uplBindingPrimary')}
                  </span>
                ) : null}
                <button
                  type="button"
                  aria-label={`${t('uplRemoveBinding')} ${nameOf(b)}`}
                  className="rounded px-1 text-[var(--muted-foreground)] hover:text-red-600 focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
                  onClick={() => setRemoving(b)}
                >
                  ×
                </button>
              </li>
            ))}
          </ul>
        </section>
      ))}
      {removing ? (
        <ConfirmDialog
          title={t('uplRemoveBindingTitle')}
          confirmLabel={t('uplRemoveBinding')}
          cancelLabel={t('uplCancel')}
          onClose={() => setRemoving(null)}
          onConfirm={() => void confirmRemove(removing)}
        >
          <p>{t('uplRemoveBindingBody', { name: nameOf(removing) })}</p>
          {removing.isPrimary ? <p>{t('uplRemovePrimaryNote')}</p> : null}
        </ConfirmDialog>
      ) : null}
    </div>
  );
}
