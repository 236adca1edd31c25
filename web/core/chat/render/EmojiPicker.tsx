import { useEffect, useId, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { emojiForCode } from './chatText';
import { EmojiGlyph } from './EmojiGlyph';
import { EMOJI_IMAGE_NAMES, EMOJI_PICKER_GROUPS } from './emojiTables';

export interface EmojiPickerProps {
  open: boolean;
  /** Page language: tab names are Chinese for 'zh', English otherwise. */
  locale: string;
  onPick: (code: string) => void;
  onClose: () => void;
  /**
   * The composer area (text field, emoji button and this panel). A mouse press anywhere else
   * closes the panel; the emoji button inside it stays free to toggle.
   */
  containerRef: RefObject<HTMLElement | null>;
  /** Placement; by default the panel sits above its positioned container, full width. */
  className?: string;
}

const COLUMNS = 8;

// Only codes with a picture are offered: the picker is a view of the picture set.
const GROUPS = EMOJI_PICKER_GROUPS.map((group) => ({
  ...group,
  shown: group.codes.filter((code) => EMOJI_IMAGE_NAMES.has(code)),
}));

const focusRing =
  'focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-[var(--accent)]';

function Glyph({ code }: { code: string }) {
  const emoji = emojiForCode(code);
  return <EmojiGlyph code={code} image={emoji?.image} fallback={emoji?.fallback} />;
}

/** Moves focus through the grid with the arrow keys (a row is eight codes). */
function moveInGrid(event: KeyboardEvent<HTMLDivElement>) {
  const step: Record<string, number> = {
    ArrowLeft: -1,
    ArrowRight: 1,
    ArrowUp: -COLUMNS,
    ArrowDown: COLUMNS,
  };
  const buttons = [...event.currentTarget.querySelectorAll('button')];
  const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
  if (at < 0) return;
  let next: number;
  if (event.key in step) next = at + step[event.key];
  else if (event.key === 'Home') next = 0;
  else if (event.key === 'End') next = buttons.length - 1;
  else return;
  event.preventDefault();
  buttons[Math.min(Math.max(next, 0), buttons.length - 1)].focus();
}

/** The composer's emoji panel: a grid of the current group's codes over a row of group tabs. */
export function EmojiPicker({
  open,
  locale,
  onPick,
  onClose,
  containerRef,
  className = 'absolute inset-x-0 bottom-full z-10 mb-2',
}: EmojiPickerProps) {
  const [active, setActive] = useState(0);
  const panelRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  const id = useId();
  useEffect(() => {
    onCloseRef.current = onClose;
  });

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target;
      if (!(target instanceof Node)) return;
      if (containerRef.current?.contains(target) || panelRef.current?.contains(target)) return;
      onCloseRef.current();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open, containerRef]);

  if (!open) return null;
  const group = GROUPS[active];
  const label = (g: (typeof GROUPS)[number]) => (locale === 'zh' ? g.label.zh : g.label.en);

  return (
    <div
      ref={panelRef}
      onKeyDown={(event) => {
        if (event.key === 'Escape') onClose();
      }}
      className={`${className} flex max-h-[44vh] flex-col overflow-hidden rounded-xl border border-[var(--border)] bg-[var(--surface)] shadow-lg`}
    >
      <div
        role="tabpanel"
        id={`${id}-panel`}
        aria-labelledby={`${id}-tab-${group.key}`}
        onKeyDown={moveInGrid}
        className="grid min-h-0 flex-1 grid-cols-8 gap-0.5 overflow-y-auto p-2 text-2xl"
      >
        {group.shown.map((code) => (
          <button
            key={code}
            type="button"
            aria-label={code}
            title={code}
            // Keeps the focus, and so the selection, in the text field while picking.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onPick(code)}
            className={`flex aspect-square items-center justify-center rounded-md hover:bg-black/5 dark:hover:bg-white/10 ${focusRing}`}
          >
            <Glyph code={code} />
          </button>
        ))}
      </div>
      <div role="tablist" className="flex shrink-0 gap-1 border-t border-[var(--border)] p-1">
        {GROUPS.map((g, i) => (
          <button
            key={g.key}
            type="button"
            role="tab"
            id={`${id}-tab-${g.key}`}
            aria-selected={i === active}
            aria-controls={`${id}-panel`}
            aria-label={label(g)}
            title={label(g)}
            onClick={() => setActive(i)}
            className={`flex h-9 w-11 items-center justify-center rounded-md text-xl ${focusRing} ${
              i === active
                ? 'bg-black/10 dark:bg-white/15'
                : 'opacity-70 hover:bg-black/5 hover:opacity-100 dark:hover:bg-white/10'
            }`}
          >
            <Glyph code={g.icon} />
          </button>
        ))}
      </div>
    </div>
  );
}
