import { Switch } from 'radix-ui';
import { useState } from 'react';
import type { SourcingMode } from '../../../core/rpc/contract/common';
import type {
  LogicalVariant,
  PricingMode,
  SetLogicalVariantDisplayInput,
} from '../../../core/rpc/contract/categories';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { secondaryButtonClass } from '../../ui/styles';
import { SOURCING_CHOICES } from './BulkBar';
import { costRange, displayName, dragId, isSoldOut, movingVariant, nextPricingMode } from './rules';
import { useFailureToast, useOptimisticValue, useReloadVariants } from './support';
import { VariantEditor } from './VariantEditor';
import { VariantMembers } from './VariantMembers';

interface VariantRowProps {
  variant: LogicalVariant;
  suppliers: Supplier[];
  expanded: boolean;
  highlighted: boolean;
  onExpand: (open: boolean) => void;
  onMoveVariant: (v: { externalId: number; lvId: number; memberCount: number }) => void;
}

const small = `${secondaryButtonClass} h-8 px-3`;

export function VariantRow(props: VariantRowProps) {
  const { variant, suppliers, expanded, highlighted, onExpand } = props;
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const fail = useFailureToast();
  const reload = useReloadVariants();
  const save = rpc.categories.setLogicalVariantDisplay.useMutation();
  const [editing, setEditing] = useState(false);
  const [pricing, changePricing] = useOptimisticValue<PricingMode>(variant.pricingMode);
  const [sourcing, changeSourcing] = useOptimisticValue<SourcingMode | null>(variant.sourcingMode);
  const [enabled, changeEnabled] = useOptimisticValue(variant.enabled);

  // Saves one field; the optimistic value falls back to the service's once this settles.
  const saveField = async (
    fields: Omit<SetLogicalVariantDisplayInput, 'id'>,
    success: string,
  ): Promise<void> => {
    try {
      await save.mutateAsync({ id: variant.id, ...fields });
      toast.success(success);
      await reload();
    } catch (error) {
      fail(error);
    }
  };

  const cyclePricing = () => {
    const mode = nextPricingMode(pricing);
    void changePricing(mode, () =>
      saveField({ pricingMode: mode }, t('lvPricingChanged', { mode })),
    );
  };
  const name = displayName(variant, language);

  return (
    <div
      data-lv-id={variant.id}
      data-drag-id={dragId(variant)}
      className={`rounded-lg border p-2 transition-colors ${
        highlighted
          ? 'border-amber-400 bg-amber-50 dark:border-amber-500 dark:bg-amber-950/40'
          : 'border-[var(--border)]'
      }`}
    >
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          data-drag-grip
          aria-label={t('variantDragToMove')}
          title={t('variantDragToMove')}
          className="cursor-grab touch-none px-1 text-[var(--muted)]"
        >
          ⋮⋮
        </button>
        <button
          type="button"
          aria-expanded={expanded}
          aria-label={`${t('lvExpandMembers')}: ${name}`}
          className="px-1"
          onClick={() => onExpand(!expanded)}
        >
          {expanded ? '▾' : '▸'}
        </button>
        <span className="font-medium">{name}</span>
        <span className="rounded bg-black/5 px-2 text-xs dark:bg-white/10">
          {variant.status === 'pending_review'
            ? t('lvPendingChip')
            : t('lvMemberCount', { count: variant.memberCount })}
        </span>
      </div>
      <div className="mt-1 flex flex-wrap items-center gap-2">
        <span data-testid="lv-stock">
          {`${t('variantStockLocal', { count: variant.stockPool })} · ${t('variantStockDirect', { count: variant.stockDirect })}`}
          {isSoldOut(variant) && (
            <strong className="ml-2 text-orange-700 dark:text-orange-400">{t('lvSoldOut')}</strong>
          )}
          {costRange(variant)}
        </span>
        <button type="button" title={t('lvPricingHint')} className={small} onClick={cyclePricing}>
          {`${variant.priceCost != null ? `$${variant.priceCost}` : '—'} ${pricing} ▾`}
        </button>
        <div role="group" className="flex gap-1">
          {SOURCING_CHOICES.map(([mode, key]) => (
            <button
              key={key}
              type="button"
              aria-pressed={sourcing === mode}
              className={`${small} aria-pressed:border-slate-900 aria-pressed:font-semibold dark:aria-pressed:border-slate-100`}
              onClick={() =>
                void changeSourcing(mode, () => saveField({ sourcingMode: mode }, t('toastSaved')))
              }
            >
              {t(key)}
            </button>
          ))}
        </div>
        <Switch.Root
          aria-label={`${t('lvListingSwitch')}: ${name}`}
          checked={enabled}
          onCheckedChange={(next) =>
            void changeEnabled(next, () =>
              saveField({ enabled: next }, t(next ? 'toastEnabled' : 'toastDisabled')),
            )
          }
          className="relative h-6 w-11 rounded-full bg-slate-300 focus-visible:outline-2 focus-visible:outline-[var(--accent)] data-[state=checked]:bg-green-600 dark:bg-slate-600"
        >
          <Switch.Thumb className="block h-5 w-5 translate-x-0.5 rounded-full bg-white transition-transform data-[state=checked]:translate-x-[22px]" />
        </Switch.Root>
        <button
          type="button"
          aria-expanded={editing}
          className={small}
          onClick={() => {
            if (!editing) onExpand(true);
            setEditing(!editing);
          }}
        >
          {t(editing ? 'collapseBtn' : 'tabEdit')}
        </button>
        <button
          type="button"
          title={t('catMoveVarBtnHint')}
          className={small}
          onClick={() => props.onMoveVariant(movingVariant(variant))}
        >
          {t('catMoveVarBtn')}
        </button>
      </div>
      {editing && (
        <VariantEditor variant={variant} pricingMode={pricing} onSaved={() => setEditing(false)} />
      )}
      {expanded && <VariantMembers variant={variant} suppliers={suppliers} name={name} />}
    </div>
  );
}
