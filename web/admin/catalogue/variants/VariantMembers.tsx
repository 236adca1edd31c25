import { useState } from 'react';
import type { LogicalVariant, LogicalVariantMember } from '../../../core/rpc/contract/categories';
import type { Supplier } from '../../../core/rpc/contract/suppliers';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { secondaryButtonClass } from '../../ui/styles';
import { ConfirmDialog } from '../../ui/DialogFrame';
import { refreshPartnerStock } from './plainCalls';
import { supplierName } from './rules';
import { useFailureToast, useReloadVariants } from './support';

interface VariantMembersProps {
  variant: LogicalVariant;
  suppliers: Supplier[];
  /** The variant's shown name, for the confirmation that removes it with its last member. */
  name: string;
}

const small = `${secondaryButtonClass} h-7 px-2 text-xs`;

export function VariantMembers({ variant, suppliers, name }: VariantMembersProps) {
  const t = useAdminTexts();
  const fail = useFailureToast();
  const reload = useReloadVariants();
  const setPrimary = rpc.categories.setMemberPrimary.useMutation();
  const setLocked = rpc.categories.setMemberLocked.useMutation();
  const remove = rpc.categories.removeMemberFromLv.useMutation();
  const [refreshing, setRefreshing] = useState<number | null>(null);
  const [removingLast, setRemovingLast] = useState<LogicalVariantMember | null>(null);

  const act = async (action: Promise<unknown>, success: string) => {
    try {
      await action;
      toast.success(success);
      await reload();
    } catch (error) {
      fail(error);
    }
  };

  const refresh = async (member: LogicalVariantMember) => {
    setRefreshing(member.externalId);
    try {
      const stock = await refreshPartnerStock(member.externalId);
      toast.success(t('variantStockRefreshed', { count: stock }));
    } catch (error) {
      fail(error);
    } finally {
      setRefreshing(null);
    }
    await reload();
  };

  const removeMember = (member: LogicalVariantMember) =>
    act(remove.mutateAsync({ externalId: member.externalId }), t('lvMemberRemoved'));

  return (
    <ol className="mt-2 space-y-1 border-l-2 border-[var(--border)] pl-3">
      {variant.members.map((member, index) => (
        <li key={member.externalId} className="flex flex-wrap items-center gap-2">
          <span className="rounded bg-slate-900 px-1.5 text-xs text-white dark:bg-slate-100 dark:text-slate-900">
            {index === 0 ? t('lvPrimaryBadge') : `P${index + 1}`}
          </span>
          <span>{supplierName(suppliers, member.supplierCode)}</span>
          <span className="text-[var(--muted)]">{`#${member.externalId}`}</span>
          <span>{member.titleZh || member.title}</span>
          <span>{`$${member.cost}`}</span>
          {member.soldOut ? (
            <strong className="text-orange-700 dark:text-orange-400">{t('lvSoldOut')}</strong>
          ) : (
            <span>
              {`${t('variantStockLocal', { count: member.localPool })} · ${t('variantStockDirect', { count: member.directStock })}`}
            </span>
          )}
          {member.locked && (
            <span role="img" aria-label={t('lvLocked')}>
              🔒
            </span>
          )}
          {index > 0 && (
            <button
              type="button"
              className={small}
              onClick={() =>
                void act(
                  setPrimary.mutateAsync({ externalId: member.externalId }),
                  t('lvSetPrimaryDone'),
                )
              }
            >
              {t('lvSetPrimary')}
            </button>
          )}
          <button
            type="button"
            title={t('lvLockHint')}
            className={small}
            onClick={() =>
              void act(
                setLocked.mutateAsync({ externalId: member.externalId, locked: !member.locked }),
                t('toastSaved'),
              )
            }
          >
            {t(member.locked ? 'lvUnlock' : 'lvLock')}
          </button>
          {member.supplierCode === 'accsmarket' && (
            <button
              type="button"
              title={t('variantRefreshStockTitle')}
              className={small}
              disabled={refreshing === member.externalId}
              onClick={() => void refresh(member)}
            >
              {t(refreshing === member.externalId ? 'variantRefreshing' : 'variantRefreshStock')}
            </button>
          )}
          <button
            type="button"
            title={t('lvRemoveMemberHint')}
            className={small}
            onClick={() =>
              variant.members.length === 1 ? setRemovingLast(member) : void removeMember(member)
            }
          >
            {t('lvRemoveMember')}
          </button>
        </li>
      ))}
      {removingLast && (
        <ConfirmDialog
          title={t('lvRemoveLastTitle')}
          lines={[t('lvRemoveLastDesc', { name, id: String(removingLast.externalId) })]}
          confirm={t('lvRemoveMember')}
          onClose={() => setRemovingLast(null)}
          onConfirm={() => void removeMember(removingLast)}
        />
      )}
    </ol>
  );
}
