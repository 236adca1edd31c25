import { useState } from 'react';
import type { SourcingMode } from '../../../core/rpc/contract/common';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { secondaryButtonClass } from '../../ui/styles';
import { ConfirmDialog } from '../../ui/DialogFrame';
import { useFailureToast, useReloadVariants } from './support';

interface BulkBarProps {
  codes: { category: string; subcategory: string };
  /** The active supplier filter; the actions then touch only its variants. */
  supplierCode?: string;
  supplierLabel?: string;
  scopeName: string;
  /** How many variants the actions touch. */
  count: number;
}

type Pending =
  | { kind: 'sourcing'; mode: SourcingMode | null; label: string }
  | { kind: 'display'; enabled: false; label: string };

export const SOURCING_CHOICES: Array<[SourcingMode | null, string]> = [
  [null, 'variantSourcingInherit'],
  ['pool', 'sourcingModePoolTag'],
  ['direct', 'sourcingModeDirectTag'],
];

export function BulkBar({ codes, supplierCode, supplierLabel, scopeName, count }: BulkBarProps) {
  const t = useAdminTexts();
  const fail = useFailureToast();
  const reload = useReloadVariants();
  const sourcing = rpc.categories.bulkSetLogicalVariantSourcing.useMutation();
  const display = rpc.categories.bulkSetLogicalVariantDisplay.useMutation();
  const [asking, setAsking] = useState<Pending | null>(null);

  const scoped = supplierCode ? { supplierCode } : {};
  const done = async (action: Promise<unknown>) => {
    try {
      await action;
      toast.success(t('toastSaved'));
      await reload();
    } catch (error) {
      fail(error);
    }
  };
  const setSourcing = (mode: SourcingMode | null) =>
    done(sourcing.mutateAsync({ ...codes, mode, ...scoped }));
  const setDisplay = (enabled: boolean) =>
    done(display.mutateAsync({ ...codes, enabled, ...scoped }));

  const scope = supplierLabel
    ? t('lvScopeSupplier', { scope: scopeName, name: supplierLabel })
    : scopeName;
  const scopeMark = supplierLabel ? (
    <span className="text-[var(--muted)]">
      {t('variantBulkScopeSupplier', { name: supplierLabel })}
    </span>
  ) : null;
  const small = `${secondaryButtonClass} h-8 px-3`;

  return (
    <div className="flex flex-wrap items-center gap-2">
      <span>{t('variantBulkSourcingLabel')}</span>
      {scopeMark}
      {SOURCING_CHOICES.map(([mode, key]) => (
        <button
          key={key}
          type="button"
          className={small}
          disabled={sourcing.isPending}
          onClick={() => setAsking({ kind: 'sourcing', mode, label: t(key) })}
        >
          {t(key)}
        </button>
      ))}
      <span className="ml-3">{t('variantBulkDisplayLabel')}</span>
      {scopeMark}
      <button
        type="button"
        className={small}
        disabled={display.isPending}
        onClick={() => void setDisplay(true)}
      >
        {t('variantBulkEnableAll')}
      </button>
      <button
        type="button"
        className={small}
        disabled={display.isPending}
        onClick={() => setAsking({ kind: 'display', enabled: false, label: '' })}
      >
        {t('variantBulkDisableAll')}
      </button>
      {asking && (
        <ConfirmDialog
          title={t(asking.kind === 'display' ? 'lvBulkDisableTitle' : 'lvBulkSourcingTitle')}
          lines={[
            asking.kind === 'display'
              ? t('lvBulkDisableDesc', { scope, count })
              : t('lvBulkSourcingDesc', { scope, count, mode: asking.label }),
          ]}
          confirm={asking.kind === 'display' ? t('variantBulkDisableAll') : asking.label}
          onClose={() => setAsking(null)}
          onConfirm={() =>
            void (asking.kind === 'display' ? setDisplay(false) : setSourcing(asking.mode))
          }
        />
      )}
    </div>
  );
}
