import { useId, useState } from 'react';
import type { AdminCategory } from '../../../core/rpc/contract/categories';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { rpc, useRpcUtils } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { SupplierOptions } from '../SupplierOptions';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { inputClass, secondaryButtonClass } from '../../ui/styles';
import { errorText } from '../errorText';
import { isUmbrellaPlatform } from '../rules';
import { guessedChoice, variantOptionLabel } from './bindingChoice';

interface Props {
  productId: number;
  productKey: string;
  title: string;
  suppliers: Supplier[];
  categories: AdminCategory[];
  onAdded: () => void;
}

const selectClass = `${inputClass} h-8 w-auto`;

/** Binds the product to a supplier's platform, subcategory or single logical variant. */
export function AddBindingRow({
  productId,
  productKey,
  title,
  suppliers,
  categories,
  onAdded,
}: Props) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const ids = { supplier: useId(), platform: useId(), sub: useId(), variant: useId() };
  const utils = useRpcUtils();
  const add = rpc.unifiedProducts.addProductBinding.useMutation();
  const [supplier, setSupplier] = useState('');
  const [platform, setPlatform] = useState('');
  const [sub, setSub] = useState('');
  const [variant, setVariant] = useState('');
  const category = categories.find((c) => c.code === platform);
  const umbrella = isUmbrellaPlatform(platform);
  const variants = rpc.categories.listLogicalVariants.useQuery(
    { category: platform, subcategory: sub, pageSize: 300 },
    { enabled: !!platform && !!sub, staleTime: 10_000 },
  );
  const label = (c: { label_zh: string; label_en: string; code: string }) =>
    (language === 'zh' ? c.label_zh : c.label_en) || c.code;

  function pickSupplier(value: string) {
    setSupplier(value);
    if (value && !platform) {
      const guess = guessedChoice(title, categories);
      if (guess) {
        setPlatform(guess.platform);
        setSub(guess.subcategory);
        setVariant('');
      }
    }
  }

  function pickPlatform(value: string) {
    setPlatform(value);
    const subs = categories.find((c) => c.code === value)?.subcategories ?? [];
    setSub(subs.length === 1 ? subs[0]!.code : '');
    setVariant('');
  }

  async function submit() {
    try {
      await add.mutateAsync({
        productId,
        supplierId: Number(supplier),
        category: platform,
        subcategory: sub || null,
        logicalVariantId: variant ? Number(variant) : null,
      });
      setSub('');
      setVariant('');
      onAdded();
      void utils.unifiedProducts.listForAdmin.invalidate();
      void utils.unifiedProducts.listProductBindings.invalidate({ productId });
      void utils.unifiedProducts.baseProductDetail.invalidate(productKey);
      toast.success(t('uplBindingAdded'));
    } catch (error) {
      toast.error(errorText(error) || t('uplAssignFail'));
    }
  }

  const ready = !!supplier && !!platform && (!umbrella || !!sub) && !add.isPending;
  return (
    <div className="flex flex-wrap items-center gap-2 text-sm">
      <span className="font-medium">{t('uplAddBinding')}</span>
      <label htmlFor={ids.supplier} className="sr-only">
        {t('uplBindSupplier')}
      </label>
      <select
        id={ids.supplier}
        className={selectClass}
        value={supplier}
        onChange={(e) => pickSupplier(e.target.value)}
      >
        <option value="">{t('uplBindSupplier')}</option>
        <SupplierOptions suppliers={suppliers} />
      </select>
      <label htmlFor={ids.platform} className="sr-only">
        {t('uplPlatform')}
      </label>
      <select
        id={ids.platform}
        className={selectClass}
        value={platform}
        onChange={(e) => pickPlatform(e.target.value)}
      >
        <option value="">{t('uplPlatform')}</option>
        {categories.map((c) => (
          <option key={c.code} value={c.code}>
            {label(c)}
          </option>
        ))}
      </select>
      <label htmlFor={ids.sub} className="sr-only">
        {t('uplSubcategory')}
      </label>
      <select
        id={ids.sub}
        className={selectClass}
        value={sub}
        title={umbrella ? t('uplSubRequiredHint') : undefined}
        onChange={(e) => {
          setSub(e.target.value);
          setVariant('');
        }}
      >
        <option value="">{umbrella ? t('uplSubRequiredPlaceholder') : t('uplAllSubcats')}</option>
        {(category?.subcategories ?? []).map((s) => (
          <option key={s.code} value={s.code}>
            {label(s)}
            {s.enabled ? '' : t('uplDisabledSuffix')}
          </option>
        ))}
      </select>
      {sub ? (
        <>
          <label htmlFor={ids.variant} className="sr-only">
            {t('uplVariantLevel')}
          </label>
          <select
            id={ids.variant}
            className={selectClass}
            value={variant}
            title={t('uplVariantLevelHint')}
            onChange={(e) => setVariant(e.target.value)}
          >
            <option value="">{t('uplAllVariants')}</option>
            {(variants.data?.items ?? []).map((v) => (
              <option key={v.id} value={v.id}>
                {variantOptionLabel(v, language)}
              </option>
            ))}
          </select>
        </>
      ) : null}
      <button
        type="button"
        className={`${secondaryButtonClass} h-8`}
        disabled={!ready}
        onClick={() => void submit()}
      >
        {t('uplAddBindingButton')}
      </button>
    </div>
  );
}
