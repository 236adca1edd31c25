import { useCallback, useMemo, useRef, useState } from 'react';
import type { SettingsSnapshot } from '../../core/rpc/contract/settings';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { errorText } from '../products/errorText';
import { ConfirmDialog } from '../ui/DialogFrame';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { useDragReorder } from '../ui/useDragReorder';
import { EditorCard } from './EditorCard';
import {
  arrangementOf,
  buildCards,
  isDirty,
  newRowId,
  planSave,
  type EditCard,
  type EditRow,
} from './editorRules';
import { useFlip } from './useFlip';
import { useRowDrag } from './useRowDrag';

const emptyRow = (): EditRow => ({
  id: newRowId(),
  originalKey: '',
  key: '',
  value: '',
  storedValue: '',
});

/** The raw key/value store, grouped into cards that staff arrange by dragging. */
export function SettingsEditor({ snapshot }: { snapshot: SettingsSnapshot }) {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const setOne = rpc.settings.set.useMutation();
  const removeOne = rpc.settings.delete.useMutation();
  const setLayout = rpc.settings.setCardLayout.useMutation();

  // New rows or layout from the service rebuild the cards, dropping unsaved edits.
  const base = useMemo(
    () => buildCards(snapshot.rows ?? [], snapshot.cardLayout),
    [snapshot.rows, snapshot.cardLayout],
  );
  const [edit, setEdit] = useState({ base, cards: base });
  if (edit.base !== base) setEdit({ base, cards: base });
  const cards = edit.cards;
  const setCards = useCallback(
    (next: EditCard[]) => setEdit((was) => ({ ...was, cards: next })),
    [],
  );

  const [busy, setBusy] = useState(false);
  const [asking, setAsking] = useState<EditRow | null>(null);
  const dirty = isDirty(cards, arrangementOf(edit.base));

  const root = useRef<HTMLDivElement | null>(null);
  // Pointer drags draw their own motion; only other rearrangements slide into place.
  const { hush } = useFlip(root, arrangementOf(cards));
  const keyboard = useRef(false);
  const { ref: rowRef, dragging } = useRowDrag(cards, (next, byPointer) => {
    if (byPointer) hush();
    setCards(next);
  });
  const cardRef = useDragReorder<HTMLFieldSetElement>((groups) => {
    if (!keyboard.current) hush();
    keyboard.current = false;
    setCards(groups.map((group) => cards.find((card) => card.group === group)!));
  });

  const setRoot = useCallback(
    (node: HTMLDivElement | null) => {
      root.current = node;
      return rowRef(node);
    },
    [rowRef],
  );

  const patchRow = (id: string, patch: Partial<Pick<EditRow, 'key' | 'value'>>) =>
    setCards(
      cards.map((card) => ({
        ...card,
        rows: card.rows.map((row) => (row.id === id ? { ...row, ...patch } : row)),
      })),
    );
  const addRow = (group: string) =>
    setCards(
      cards.map((card) =>
        card.group === group ? { ...card, rows: [...card.rows, emptyRow()] } : card,
      ),
    );
  const dropLocal = (id: string) =>
    setCards(cards.map((card) => ({ ...card, rows: card.rows.filter((row) => row.id !== id) })));

  const reload = () => utils.settings.getAll.invalidate();
  const failed = (error: unknown) => toast.error(errorText(error) || t('settingsFail'));

  const remove = async (row: EditRow) => {
    setBusy(true);
    try {
      await removeOne.mutateAsync({ key: row.originalKey });
      await reload();
      toast.success(t('settingsDeleted'));
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
    }
  };

  const save = async () => {
    const plan = planSave(cards);
    if (!plan.ok) {
      if (plan.problem === 'duplicate') toast.error(t('settingsDuplicateKey', { key: plan.key }));
      else if (plan.problem === 'secretRetype')
        toast.error(t('settingsSecretRetype', { key: plan.key }));
      else toast.error(t('settingsFail'));
      return;
    }
    setBusy(true);
    try {
      // One at a time, in order: a rename's old key goes only after the new one is written.
      for (const step of plan.steps) {
        if (step.kind === 'set') await setOne.mutateAsync({ key: step.key, value: step.value });
        else await removeOne.mutateAsync({ key: step.key });
      }
      await setLayout.mutateAsync({ cards: plan.layout });
      toast.success(t('settingsSaved'));
    } catch (error) {
      failed(error);
    } finally {
      // Whatever was written before a failure stays; the reload shows the true state.
      await reload();
      setBusy(false);
    }
  };

  if (cards.length === 0) {
    return (
      <div className="space-y-2 text-sm">
        <p className="text-[var(--muted)]">{t('noSettings')}</p>
        <button
          type="button"
          className={secondaryButtonClass}
          onClick={() => setCards([{ group: 'general', rows: [emptyRow()] }])}
        >
          {t('settingsAddRow')}
        </button>
      </div>
    );
  }

  return (
    <div ref={setRoot} className="space-y-3" aria-busy={busy || undefined}>
      <p className="text-xs text-[var(--muted)]">{t('settingsSecretHint')}</p>
      {/* While a write is in flight every editor control rests. */}
      <fieldset
        ref={cardRef}
        disabled={busy}
        className="m-0 min-w-0 space-y-3 border-0 p-0"
        onKeyDownCapture={(event) => {
          keyboard.current = event.altKey && event.key.startsWith('Arrow');
        }}
      >
        {cards.map((card) => (
          <EditorCard
            key={card.group}
            card={card}
            dragging={dragging}
            busy={busy}
            onAdd={() => addRow(card.group)}
            onEdit={patchRow}
            onDelete={(row) => (row.originalKey ? setAsking(row) : dropLocal(row.id))}
          />
        ))}
      </fieldset>
      <footer className="flex flex-wrap items-center gap-3 border-t border-[var(--border)] pt-3">
        <span className="text-xs text-[var(--muted)]">{t('settingsCardHint')}</span>
        <span role="status" className="text-sm">
          {dirty ? t('settingsUnsaved') : t('settingsNoChanges')}
        </span>
        <button
          type="button"
          className={`${primaryButtonClass} ml-auto`}
          disabled={!dirty || busy}
          aria-busy={busy || undefined}
          onClick={() => void save()}
        >
          {t('settingsSaveAll')}
        </button>
      </footer>
      {asking && (
        <ConfirmDialog
          title={t('settingsDeleteConfirm', { key: asking.originalKey })}
          lines={[asking.originalKey]}
          confirm={t('adminDelete')}
          onConfirm={() => void remove(asking)}
          onClose={() => setAsking(null)}
        />
      )}
    </div>
  );
}
