// Small fields of the effect and weather editors: numbers typed freely, palettes as colour pickers.
import { useId, useState } from 'react';
import type { RgbColour } from '../../core/rpc/contract/effects';
import { useAdminTexts } from '../i18n/AdminMessages';
import { inputClass, secondaryButtonClass } from '../ui/styles';
import { colourToHex, hexToColour, MAX_COLOURS } from './fxRules';

/** A number field that keeps what is typed and reports each change as text. */
export function NumberText(props: {
  label: string;
  value: number | undefined;
  onText: (text: string) => void;
  disabled?: boolean;
  blank?: boolean;
}) {
  const id = useId();
  const [text, setText] = useState(props.value === undefined ? '' : String(props.value));
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-xs font-medium text-[var(--muted)]">
        {props.label}
      </label>
      <input
        id={id}
        inputMode="decimal"
        className={inputClass}
        disabled={props.disabled}
        value={props.blank ? '' : text}
        onChange={(event) => {
          setText(event.target.value);
          props.onText(event.target.value);
        }}
      />
    </div>
  );
}

export function PaletteEditor(props: {
  label: string;
  palette: RgbColour[];
  onChange: (palette: RgbColour[]) => void;
}) {
  const t = useAdminTexts();
  const { palette, onChange } = props;
  return (
    <fieldset className="space-y-1">
      <legend className="text-xs font-medium text-[var(--muted)]">{props.label}</legend>
      <div className="flex flex-wrap items-center gap-2">
        {palette.map((colour, index) => (
          <span key={index} className="inline-flex items-center gap-1">
            <input
              type="color"
              aria-label={t('fxColor', { n: index + 1 })}
              value={colourToHex(colour)}
              className="h-8 w-10 cursor-pointer rounded border border-[var(--border)]"
              onChange={(event) =>
                onChange(palette.map((c, i) => (i === index ? hexToColour(event.target.value) : c)))
              }
            />
            {palette.length > 1 && (
              <button
                type="button"
                aria-label={t('fxColorRemove', { n: index + 1 })}
                className={`${secondaryButtonClass} h-8 px-2`}
                onClick={() => onChange(palette.filter((_, i) => i !== index))}
              >
                ×
              </button>
            )}
          </span>
        ))}
        {palette.length < MAX_COLOURS && (
          <button
            type="button"
            aria-label={t('fxColorAdd')}
            className={`${secondaryButtonClass} h-8 px-2`}
            onClick={() => onChange([...palette, [1, 1, 1]])}
          >
            +
          </button>
        )}
      </div>
    </fieldset>
  );
}
