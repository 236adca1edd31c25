import { useState } from 'react';
import type { AdminCategory, AdminSubcategory } from '../../../core/rpc/contract/categories';
import type { ExternalId } from '../../../core/rpc/contract/common';
import { rpc } from '../../../core/rpc/hooks';
import { toast } from '../../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../../i18n/AdminMessages';
import { adminFetch } from '../../rpc/adminFetch';
import { secondaryButtonClass } from '../../ui/styles';
import { errorText, nameIn, promoteSlug, validPlatformCode } from '../rules';
import { DialogFrame, Field } from '../../ui/DialogFrame';
import { Facts } from './Facts';
import type { StructuralProps } from './StructuralDialog';

export interface PlanGroup {
  code: string;
  labelZh: string;
  labelEn: string;
  externalIds: ExternalId[];
  count: number;
  sampleTitles: string[];
}

/** Removing a group hands its items to the first group that remains. */
export function dropGroup(groups: readonly PlanGroup[], index: number): PlanGroup[] {
  if (groups.length < 2) return groups.slice();
  const rest = groups.filter((_, i) => i !== index);
  const gone = groups[index]!;
  const [first, ...others] = rest;
  return [
    {
      ...first!,
      externalIds: [...first!.externalIds, ...gone.externalIds],
      count: first!.count + gone.count,
    },
    ...others,
  ];
}

async function planGroups(subcategoryId: number, failText: string) {
  const response = await adminFetch('/api/admin/categories/plan-structure', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ subcategoryId }),
  });
  const reply = (await response.json().catch(() => ({}))) as {
    groups?: PlanGroup[];
    reason?: string;
    error?: string;
  };
  if (!response.ok) throw new Error(reply.error || failText);
  return reply;
}

/** Makes a subcategory a platform of its own, optionally split into groups. */
export function PromoteDialog(
  props: StructuralProps & { sub: AdminSubcategory; parent: AdminCategory },
) {
  const { sub, parent } = props;
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const promote = rpc.categories.promoteSubcategory.useMutation();
  const [code, setCode] = useState(() => promoteSlug(sub.code, sub.label_en));
  const [labelZh, setLabelZh] = useState(sub.label_zh);
  const [labelEn, setLabelEn] = useState(sub.label_en);
  const [structure, setStructure] = useState<'single' | 'groups'>('single');
  const [groups, setGroups] = useState<PlanGroup[]>([]);
  const [planning, setPlanning] = useState(false);
  const valid = validPlatformCode(code);

  const plan = async () => {
    setPlanning(true);
    try {
      const reply = await planGroups(sub.id, t('catPromotePlanFail'));
      const found = reply.groups ?? [];
      if (found.length < 2) {
        setGroups([]);
        toast.message(reply.reason || t('catPromotePlanEmpty'));
      } else {
        setGroups(found);
      }
    } catch (error) {
      toast.error(errorText(error, t('catPromotePlanFail')));
    } finally {
      setPlanning(false);
    }
  };

  const editGroup = (index: number, change: Partial<PlanGroup>) =>
    setGroups((was) => was.map((g, i) => (i === index ? { ...g, ...change } : g)));

  const confirm = async () => {
    const split = structure === 'groups' && groups.length >= 2;
    try {
      const result = await promote.mutateAsync({
        subcategoryId: sub.id,
        code: code.trim(),
        labelZh: labelZh.trim() || sub.label_zh,
        labelEn: labelEn.trim() || sub.label_en,
        ...(split && {
          plan: {
            mode: 'groups' as const,
            groups: groups.map((g) => ({
              code: g.code,
              labelZh: g.labelZh.trim() || g.code,
              labelEn: g.labelEn.trim() || g.code,
              externalIds: g.externalIds,
            })),
          },
        }),
      });
      toast.success(t('catPromoteDone', { n: result.movedProducts }));
      props.onClose();
      props.onDone(result.categoryId, true);
    } catch (error) {
      toast.error(errorText(error, t('toastOpFail')));
    }
  };

  return (
    <DialogFrame
      wide
      title={t('catPromoteTitle')}
      confirm={t('adminConfirm')}
      busy={promote.isPending}
      disabled={!valid}
      onConfirm={() => void confirm()}
      onClose={props.onClose}
    >
      <p>{t('catPromoteDesc', { sub: nameIn(sub, language), parent: nameIn(parent, language) })}</p>
      <Field label={t('catPromoteCodeLabel')} value={code} onChange={setCode} invalid={!valid} />
      <div className="grid gap-3 sm:grid-cols-2">
        <Field label={t('nameZh')} value={labelZh} onChange={setLabelZh} />
        <Field label={t('nameEn')} value={labelEn} onChange={setLabelEn} />
      </div>
      <fieldset className="space-y-1">
        <legend className="font-medium">{t('catPromoteStructTitle')}</legend>
        {(['single', 'groups'] as const).map((value) => (
          <label key={value} className="flex items-center gap-2">
            <input
              type="radio"
              name="promote-structure"
              checked={structure === value}
              onChange={() => setStructure(value)}
            />
            <span>
              {t(value === 'single' ? 'catPromoteStructSingle' : 'catPromoteStructGroups')}
            </span>
          </label>
        ))}
      </fieldset>
      {structure === 'groups' && (
        <div className="space-y-2">
          <button
            type="button"
            className={`${secondaryButtonClass} h-8 px-3`}
            aria-busy={planning}
            disabled={planning}
            onClick={() => void plan()}
          >
            {t(groups.length ? 'catPromotePlanRerun' : 'catPromotePlanRun')}
          </button>
          {groups.map((group, index) => (
            <div
              key={group.code}
              className="space-y-1 rounded-lg border border-[var(--border)] p-2"
            >
              <div className="flex items-center justify-between gap-2 text-xs">
                <span className="font-mono">{group.code}</span>
                <span>{t('catPromoteGroupCount', { n: group.count })}</span>
                {groups.length > 1 && (
                  <button
                    type="button"
                    aria-label={t('catPromoteGroupRemove', { code: group.code })}
                    className="rounded px-1 hover:bg-black/10 dark:hover:bg-white/10"
                    onClick={() => setGroups((was) => dropGroup(was, index))}
                  >
                    ✕
                  </button>
                )}
              </div>
              <div className="grid gap-2 sm:grid-cols-2">
                <Field
                  label={`${group.code} · ${t('nameZh')}`}
                  value={group.labelZh}
                  onChange={(v) => editGroup(index, { labelZh: v })}
                />
                <Field
                  label={`${group.code} · ${t('nameEn')}`}
                  value={group.labelEn}
                  onChange={(v) => editGroup(index, { labelEn: v })}
                />
              </div>
              <p className="truncate text-xs text-[var(--muted)]">
                {group.sampleTitles.join(' · ')}
              </p>
            </div>
          ))}
        </div>
      )}
      <Facts
        lines={[
          t('catPromoteFactLinks', { n: sub.supplier_links.length }),
          t('catPromoteFactCard'),
        ]}
      />
    </DialogFrame>
  );
}
