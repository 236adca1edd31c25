import { DragGrip } from '../catalogue/DragBits';
import { useAdminTexts } from '../i18n/AdminMessages';
import { secondaryButtonClass } from '../ui/styles';
import { EditableText } from './EditableText';
import type { EditCard, EditRow } from './editorRules';
import { SETTING_GROUPS } from './groups';

/** A group's label; names without one of their own are shown as they are. */
export function useGroupLabel() {
  const t = useAdminTexts();
  return (group: string) => {
    const key = `settingsGroupLabels.${group}`;
    return (SETTING_GROUPS as readonly string[]).includes(group) && t.has(key) ? t(key) : group;
  };
}

function SettingRow(props: {
  row: EditRow;
  group: string;
  lifted: boolean;
  busy: boolean;
  onEdit: (patch: Partial<Pick<EditRow, 'key' | 'value'>>) => void;
  onDelete: () => void;
}) {
  const t = useAdminTexts();
  const { row } = props;
  const name = row.key || t('settingsClickToEdit');
  // A secret is never put in the page: the button shows its mask, or dots once a new one is typed.
  const shown = row.secret
    ? row.value
      ? '••••••••'
      : t('settingsSecretMasked', { tail: row.secret.tail ?? '' }).trim()
    : undefined;
  return (
    <li
      data-row-id={row.id}
      data-drag-id={row.id}
      data-flip={row.id}
      data-flip-card={`card:${props.group}`}
      className={
        'grid grid-cols-[auto_minmax(0,2fr)_minmax(0,3fr)_auto] items-center gap-2 rounded-lg ' +
        'border border-[var(--border)] bg-[var(--background)] px-2 py-1 ' +
        (props.lifted ? 'z-10 scale-[1.008] shadow-lg ring-2 ring-[var(--accent)]' : '')
      }
    >
      <DragGrip label={`${t('settingsDragHandle')}: ${name}`} />
      <EditableText
        label={`${t('settingsKeyLabel')}: ${name}`}
        value={row.key}
        placeholder={t('settingsClickToEdit')}
        mono
        disabled={props.busy}
        onApply={(key) => props.onEdit({ key })}
      />
      <EditableText
        label={`${t('settingsValueLabel')}: ${name}`}
        value={row.value}
        shown={shown}
        secret={Boolean(row.secret)}
        placeholder={t('settingsClickToEdit')}
        disabled={props.busy}
        onApply={(value) => props.onEdit({ value })}
      />
      <button
        type="button"
        className="rounded px-2 py-1 text-sm text-red-700 hover:bg-red-50 focus-visible:outline-2 focus-visible:outline-[var(--accent)] disabled:opacity-60 dark:text-red-400 dark:hover:bg-red-950"
        aria-label={`${t('settingsDeleteRow')}: ${name}`}
        disabled={props.busy}
        onClick={props.onDelete}
      >
        {t('adminDelete')}
      </button>
    </li>
  );
}

/** One card of the raw settings editor: grip, label, count, its rows and the add button. */
export function EditorCard(props: {
  card: EditCard;
  dragging: string | null;
  busy: boolean;
  onAdd: () => void;
  onEdit: (id: string, patch: Partial<Pick<EditRow, 'key' | 'value'>>) => void;
  onDelete: (row: EditRow) => void;
}) {
  const t = useAdminTexts();
  const label = useGroupLabel()(props.card.group);
  const { rows } = props.card;
  return (
    <section
      data-drag-id={props.card.group}
      data-flip={`card:${props.card.group}`}
      aria-label={label}
      className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3"
    >
      <header className="mb-2 flex items-center gap-2">
        <DragGrip label={`${t('settingsCardDragHandle')}: ${label}`} />
        <h3 className="text-sm font-semibold">{label}</h3>
        <span className="text-xs text-[var(--muted)]">
          {t('settingsRowCount', { count: rows.length })}
        </span>
        <button
          type="button"
          className={`${secondaryButtonClass} ml-auto h-8 px-3`}
          aria-label={`${t('settingsAddRow')}: ${label}`}
          disabled={props.busy}
          onClick={props.onAdd}
        >
          {t('settingsAddRow')}
        </button>
      </header>
      <ul data-card-rows={props.card.group} className="min-h-10 space-y-1.5">
        {rows.map((row) => (
          <SettingRow
            key={row.id}
            row={row}
            group={props.card.group}
            lifted={props.dragging === row.id}
            busy={props.busy}
            onEdit={(patch) => props.onEdit(row.id, patch)}
            onDelete={() => props.onDelete(row)}
          />
        ))}
        {rows.length === 0 && (
          <li className="py-2 text-center text-xs text-[var(--muted)]">{t('settingsCardEmpty')}</li>
        )}
      </ul>
    </section>
  );
}
