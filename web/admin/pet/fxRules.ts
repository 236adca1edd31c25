// What the pet panel works out before it asks the service: the effective effect list, drafts,
// clone ids, colours and the line lists of the text areas.
import type {
  EffectDefinition,
  EffectEmitter,
  EffectLayer,
  EffectLayerOptions,
  EffectShape,
  FxConfig,
  RgbColour,
  WeatherDefinition,
} from '../../core/rpc/contract/effects';

export const MAX_LAYERS = 6;
export const MAX_COLOURS = 16;
export const MAX_GREETING_LINES = 12;
const ID_PATTERN = /^[A-Za-z0-9_-]{1,40}$/;

export const isEffectId = (id: string) => ID_PATTERN.test(id);

export interface EffectRow {
  def: EffectDefinition;
  builtin: boolean;
  /** A built-in with a stored definition. */
  modified: boolean;
}

/** Built-ins (stored definitions replacing them) in their order, then the custom effects. */
export function effectiveEffects(config: FxConfig): EffectRow[] {
  const stored = new Map(config.effects.map((def) => [def.id, def]));
  const builtinIds = new Set(config.library.effects.map((def) => def.id));
  const rows: EffectRow[] = config.library.effects.map((def) => ({
    def: stored.get(def.id) ?? def,
    builtin: true,
    modified: stored.has(def.id),
  }));
  for (const def of config.effects) {
    if (!builtinIds.has(def.id)) rows.push({ def, builtin: false, modified: false });
  }
  return rows;
}

/** The effect's name in the console language, or its id. */
export function effectName(def: EffectDefinition, language: 'zh' | 'en'): string {
  return def.name?.[language] || def.id;
}

export const defaultLayer = (): EffectLayer => ({
  emitter: 'pet',
  count: 40,
  shape: 'star',
  palette: [[1, 0.8, 0.2]],
});

export const newDraft = (): EffectDefinition => ({
  id: '',
  multiShot: false,
  layers: [defaultLayer()],
});

export const deepCopy = <T>(value: T): T => structuredClone(value);

/** Source id + "_copy" made safe, then the first free "_2" … "_998" when taken. */
export function cloneId(sourceId: string, taken: ReadonlySet<string>): string {
  const base = `${sourceId}_copy`.replace(/[^A-Za-z0-9_-]/g, '').slice(0, 35) || 'fx_custom';
  if (!taken.has(base)) return base;
  for (let n = 2; n <= 998; n += 1) {
    const id = `${base}_${n}`;
    if (!taken.has(id)) return id;
  }
  return base;
}

export function cloneDraft(source: EffectDefinition, taken: ReadonlySet<string>): EffectDefinition {
  return { ...deepCopy(source), id: cloneId(source.id, taken) };
}

const clamp = (n: number, min: number, max: number) => Math.min(max, Math.max(min, n));

/** A typed number clamped to the range; a non-number is 0. */
export function clampNumber(text: string, min: number, max: number): number {
  const n = Number(text);
  return Number.isFinite(n) && text.trim() !== '' ? clamp(n, min, max) : clamp(0, min, max);
}

/** Blank means no delay; otherwise seconds within 0 to 5. */
export function parseDelay(text: string): number | undefined {
  return text.trim() === '' ? undefined : clampNumber(text, 0, 5);
}

export function colourToHex(colour: RgbColour): string {
  return `#${colour
    .map((c) =>
      Math.round(clamp(Number.isFinite(c) ? c : 0, 0, 1) * 255)
        .toString(16)
        .padStart(2, '0'),
    )
    .join('')}`;
}

/** A picked "#rrggbb" as 0–1 channels; anything unreadable is white. */
export function hexToColour(hex: string): RgbColour {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex);
  if (!match) return [1, 1, 1];
  return [match[1], match[2], match[3]].map((h) => parseInt(h, 16) / 255) as RgbColour;
}

/** Lines of a text area: trimmed, blanks dropped, at most `max`. */
export function textLines(text: string, max = MAX_GREETING_LINES): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .slice(0, max);
}

/** An integer from 5 to 200, or null. */
export function windThreshold(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return n >= 5 && n <= 200 ? n : null;
}

/** The offered provider the stored keyword points at: equal, then containment either way. */
export function chosenProvider(value: string, offered: string[]): string | null {
  if (!value) return null;
  const lower = (name: string) => name.toLowerCase();
  return (
    offered.find((name) => lower(name) === value) ??
    offered.find((name) => lower(name).includes(value) || value.includes(lower(name))) ??
    null
  );
}

/** The definition in force for a condition: the stored override, else the built-in. */
export function effectiveWeather(
  config: FxConfig,
  condition: string,
): WeatherDefinition | undefined {
  return (
    config.weather.find((w) => w.condition === condition) ??
    config.library.weather.find((w) => w.condition === condition)
  );
}

type OptionKey = keyof EffectLayerOptions;
const SIZE_LIFE: OptionKey[] = ['g', 'lifeMin', 'lifeMax', 'szMin', 'szMax'];
const SWAY: OptionKey[] = ['faMin', 'faMax', 'ffMin', 'ffMax'];

/** The physics options each emitter takes, in the editor's order. */
export const EMITTER_OPTIONS: Record<EffectEmitter, OptionKey[]> = {
  radial: ['spMin', 'spMax', ...SIZE_LIFE, 'rot', 'tw'],
  fall: ['vyMin', 'vyMax', ...SIZE_LIFE, ...SWAY, 'rot', 'tw'],
  pet: ['sx', 'sy', 'vx', 'vyMin', 'vyMax', ...SIZE_LIFE, ...SWAY, 'rot', 'tw'],
  streaks: [],
  anchor: ['posXFrac', 'posYFrac', 'vxRange', 'vyRange', 'g', 'life', 'szMin', 'szMax'],
};

export const PAIR_OPTIONS: ReadonlySet<OptionKey> = new Set([
  'posXFrac',
  'posYFrac',
  'vxRange',
  'vyRange',
]);

export const EMITTERS: EffectEmitter[] = ['radial', 'fall', 'pet', 'streaks', 'anchor'];
export const SHAPES: EffectShape[] = [
  'circle',
  'heart',
  'star',
  'snow',
  'flower',
  'diamond',
  'ring',
  'sparkle',
  'moon',
];

/** The options with `key` set to `value`, or without it when `value` is undefined. */
export function withOption(
  opts: EffectLayerOptions | undefined,
  key: OptionKey,
  value: number | boolean | [number, number] | undefined,
): EffectLayerOptions | undefined {
  const next: Record<string, unknown> = { ...opts };
  if (value === undefined) delete next[key];
  else next[key] = value;
  return Object.keys(next).length ? (next as EffectLayerOptions) : undefined;
}

/** A new emitter keeps only the options it takes, so the draft stays one the service accepts. */
export function switchEmitter(layer: EffectLayer, emitter: EffectEmitter): EffectLayer {
  const taken: string[] = EMITTER_OPTIONS[emitter];
  const kept = Object.entries(layer.opts ?? {}).filter(([key]) => taken.includes(key));
  const next: EffectLayer = { ...layer, emitter };
  delete next.opts;
  return kept.length ? { ...next, opts: Object.fromEntries(kept) } : next;
}
