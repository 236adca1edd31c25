import { useId, useState } from 'react';
import type { AdminSubcategory, SupplierLink } from '../../core/rpc/contract/categories';
import type { Supplier } from '../../core/rpc/contract/suppliers';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { inputClass, secondaryButtonClass } from '../ui/styles';
import { BuyaccsTreePicker } from './BuyaccsTreePicker';
import { useCatalogue } from './catalogueContext';
import { ConfirmDialog } from '../ui/DialogFrame';
import { BUYACCS_ID_ERROR, errorText, nameIn, validBuyaccsId } from './rules';

const BUYACCS_PLACEHOLDER = '大类:子分类(19:1) 或大类(70)';
const TREE_TITLE = '从 buy-accs 分类树选择';
const isBuyaccs = (supplier: Supplier | undefined) => supplier?.code === 'buyaccs';

/** The checked id to send (null for none), or undefined when a BuyAccs id is malformed. */
function idToSend(supplier: Supplier | undefined, typed: string): string | null | undefined {
  if (isBuyaccs(supplier) && !validBuyaccsId(typed)) {
    toast.error(BUYACCS_ID_ERROR);
    return undefined;
  }
  return typed.trim() || null;
}

function TreeButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      title={TREE_TITLE}
      aria-label={TREE_TITLE}
      className={`${secondaryButtonClass} h-10 px-3`}
      onClick={onClick}
    >
      🌳
    </button>
  );
}

/** The subcategory's supplier mappings: edit an id, unlink, or add a mapping. */
export function SupplierSection({ sub }: { sub: AdminSubcategory }) {
  const t = useAdminTexts();
  const { suppliers } = useCatalogue();
  const [supplierId, setSupplierId] = useState<number | null>(suppliers[0]?.id ?? null);
  const [newId, setNewId] = useState('');
  const [picking, setPicking] = useState(false);
  const link = rpc.categories.setSupplierLink.useMutation();
  const { reload } = useCatalogue();
  const selectId = useId();
  const inputId = useId();
  const chosen = suppliers.find((s) => s.id === (supplierId ?? suppliers[0]?.id));

  const add = async () => {
    if (!chosen) return;
    const externalCatId = idToSend(chosen, newId);
    if (externalCatId === undefined) return;
    try {
      await link.mutateAsync({
        subcategoryId: sub.id,
        supplierId: chosen.id,
        externalCatId,
        enabled: true,
      });
      setNewId('');
      await reload();
      toast.success(t('toastLinked'));
    } catch (error) {
      toast.error(errorText(error, t('toastLinkFail')));
    }
  };

  return (
    <div className="space-y-2">
      {sub.supplier_links.map((entry) => (
        <MappingLine key={entry.id} sub={sub} link={entry} />
      ))}
      <div className="flex flex-wrap items-end gap-2">
        <div>
          <label htmlFor={selectId} className="block text-xs text-[var(--muted)]">
            {t('supplierSelectLabel')}
          </label>
          <select
            id={selectId}
            value={chosen?.id ?? ''}
            onChange={(event) => setSupplierId(Number(event.target.value))}
            className={`${inputClass} w-auto`}
          >
            {suppliers.map((supplier) => (
              <option key={supplier.id} value={supplier.id}>
                {supplier.name}
              </option>
            ))}
          </select>
        </div>
        <div className="min-w-40 flex-1">
          <label htmlFor={inputId} className="block text-xs text-[var(--muted)]">
            {t('supplierNewCatIdLabel', { supplier: chosen?.name ?? '' })}
          </label>
          <input
            id={inputId}
            value={newId}
            placeholder={isBuyaccs(chosen) ? BUYACCS_PLACEHOLDER : t('supplierCatIdPlaceholder')}
            onChange={(event) => setNewId(event.target.value)}
            className={inputClass}
          />
        </div>
        {isBuyaccs(chosen) && <TreeButton onClick={() => setPicking(true)} />}
        <button
          type="button"
          className={secondaryButtonClass}
          disabled={!chosen}
          onClick={() => void add()}
        >
          {t('linkBtn')}
        </button>
      </div>
      {picking && (
        <BuyaccsTreePicker onPick={(value) => setNewId(value)} onClose={() => setPicking(false)} />
      )}
    </div>
  );
}

function MappingLine({ sub, link }: { sub: AdminSubcategory; link: SupplierLink }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const { suppliers, reload } = useCatalogue();
  const save = rpc.categories.setSupplierLink.useMutation();
  const remove = rpc.categories.removeSupplierLink.useMutation();
  const supplier = suppliers.find((s) => s.id === link.supplier_id);
  const supplierName = supplier ? supplier.name : `#${link.supplier_id}`;
  const [value, setValue] = useState(link.external_cat_id ?? '');
  const [picking, setPicking] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const inputId = useId();

  const store = async (typed: string) => {
    const externalCatId = idToSend(supplier, typed);
    if (externalCatId === undefined) return;
    try {
      await save.mutateAsync({
        subcategoryId: sub.id,
        supplierId: link.supplier_id,
        externalCatId,
        enabled: link.enabled,
      });
      await reload();
      toast.success(t('toastUpdated'));
    } catch (error) {
      toast.error(errorText(error, t('toastUpdateFail')));
    }
  };

  const unlink = async () => {
    try {
      await remove.mutateAsync(link.id);
      await reload();
    } catch (error) {
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  return (
    <div className="flex flex-wrap items-end gap-2">
      <div className="min-w-40 flex-1">
        <label htmlFor={inputId} className="block text-xs text-[var(--muted)]">
          {t('supplierCatIdLabel', { supplier: supplierName })}
        </label>
        <input
          id={inputId}
          value={value}
          placeholder={isBuyaccs(supplier) ? BUYACCS_PLACEHOLDER : t('supplierCatIdPlaceholder')}
          onChange={(event) => setValue(event.target.value)}
          onBlur={() => value !== (link.external_cat_id ?? '') && void store(value)}
          className={inputClass}
        />
      </div>
      {isBuyaccs(supplier) && <TreeButton onClick={() => setPicking(true)} />}
      <button type="button" className={secondaryButtonClass} onClick={() => setConfirming(true)}>
        {t('unlinkBtn')}
      </button>
      {picking && (
        <BuyaccsTreePicker
          onPick={(picked) => {
            setValue(picked);
            void store(picked);
          }}
          onClose={() => setPicking(false)}
        />
      )}
      {confirming && (
        <ConfirmDialog
          title={t('unlinkBtn')}
          lines={[
            t('confirmUnlink', {
              name: nameIn(sub, language),
              supplier: supplierName,
              id: link.external_cat_id || '—',
            }),
          ]}
          confirm={t('unlinkBtn')}
          onConfirm={() => void unlink()}
          onClose={() => setConfirming(false)}
        />
      )}
    </div>
  );
}
