import { useId, useState } from 'react';
import type { AdminOrderRow } from '../../core/rpc/contract/orders';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { DialogFrame } from '../ui/DialogFrame';
import { inputClass } from '../ui/styles';
import { MAX_REISSUE, presetQuantity, reissueQuantity, withReason } from './format';
import { postStaffAction, useStaffAction } from './staffAction';

function OrderFacts({ order, withSub }: { order: AdminOrderRow; withSub: boolean }) {
  const t = useAdminTexts();
  const facts: Array<[string, string]> = [
    [t('aftersalesLabelProduct'), order.productTitle],
    [t('aftersalesLabelOrder'), order.orderId],
    [t('aftersalesLabelEmail'), order.email],
  ];
  if (withSub) facts.push([t('aftersalesLabelSubcategory'), order.subcategory || '—']);
  return (
    <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
      {facts.map(([name, value]) => (
        <div key={name} className="contents">
          <dt className="text-[var(--muted)]">{name}</dt>
          <dd className="break-all">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

interface DialogProps {
  order: AdminOrderRow;
  onClose: () => void;
}

/** Mounted once per opening, so each opening draws its own action key. */
export function ReissueDialog({ order, onClose, onDone }: DialogProps & { onDone: () => void }) {
  const t = useAdminTexts();
  const { running, run } = useStaffAction();
  const [num, setNum] = useState(String(presetQuantity(order.num)));
  const [note, setNote] = useState('');
  const numId = useId();
  const noteId = useId();

  const confirm = () =>
    run(async (key) => {
      const body: Record<string, unknown> = { orderId: order.orderId, num: reissueQuantity(num) };
      if (note.trim()) body.note = note.trim();
      try {
        const answer = await postStaffAction('/api/admin/reissue', body, key);
        if (answer.ok) {
          toast.success(t('aftersalesReissueOk'));
          onClose();
        } else {
          toast.error(withReason(t('aftersalesReissueFail'), answer.error));
        }
      } catch {
        toast.error(t('aftersalesReissueFail'));
      }
      onDone();
    });

  return (
    <DialogFrame
      title={t('aftersalesReissueTitle')}
      confirm={t('aftersalesReissueConfirm')}
      busy={running}
      onConfirm={confirm}
      onClose={onClose}
    >
      <OrderFacts order={order} withSub />
      <p className="text-[var(--muted)]">
        {t(order.isAccs ? 'aftersalesReissueHintAccs' : 'aftersalesReissueHintKami')}
      </p>
      <label htmlFor={numId} className="block font-medium">
        {t('aftersalesReissueNum')}
      </label>
      <input
        id={numId}
        type="number"
        min={1}
        max={MAX_REISSUE}
        value={num}
        onChange={(event) => setNum(event.target.value)}
        className={inputClass}
      />
      <label htmlFor={noteId} className="block font-medium">
        {t('aftersalesReissueNote')}
      </label>
      <input
        id={noteId}
        value={note}
        placeholder={t('aftersalesReissueNotePlaceholder')}
        onChange={(event) => setNote(event.target.value)}
        className={inputClass}
      />
    </DialogFrame>
  );
}

export function ResendDialog({ order, onClose }: DialogProps) {
  const t = useAdminTexts();
  const { running, run } = useStaffAction();
  const hasDelivered = order.records.some((record) => record.status === 'delivered');

  const confirm = () =>
    run(async (key) => {
      try {
        const answer = await postStaffAction(
          '/api/admin/resend-kami',
          { orderId: order.orderId },
          key,
        );
        if (answer.ok) {
          toast.success(
            t(
              answer.mode === 'reissue'
                ? 'aftersalesResendOkReissue'
                : 'aftersalesResendOkOriginal',
            ),
          );
          onClose();
        } else {
          toast.error(withReason(t('aftersalesResendFail'), answer.error));
        }
      } catch {
        toast.error(t('aftersalesResendFail'));
      }
    });

  return (
    <DialogFrame
      title={t('aftersalesResendTitle')}
      confirm={t('aftersalesResendConfirm')}
      busy={running}
      onConfirm={confirm}
      onClose={onClose}
    >
      <OrderFacts order={order} withSub={false} />
      <p className="text-[var(--muted)]">
        {t(hasDelivered ? 'aftersalesResendDescReissue' : 'aftersalesResendDescOriginal')}
      </p>
    </DialogFrame>
  );
}
