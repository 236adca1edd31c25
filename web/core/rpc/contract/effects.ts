/** What the console stores for the desk pet: celebration effects, weather and holiday texts. */

/** Red, green and blue, each 0 to 1. */
export type RgbColour = [number, number, number];
export type NumberPair = [number, number];

export type EffectEmitter = 'radial' | 'fall' | 'pet' | 'streaks' | 'anchor';
export type EffectShape =
  'circle' | 'heart' | 'star' | 'snow' | 'flower' | 'diamond' | 'ring' | 'sparkle' | 'moon';

/** Physics options; which ones apply depends on the emitter, absent ones use the player's. */
export interface EffectLayerOptions {
  spMin?: number;
  spMax?: number;
  vyMin?: number;
  vyMax?: number;
  g?: number;
  lifeMin?: number;
  lifeMax?: number;
  life?: number;
  szMin?: number;
  szMax?: number;
  faMin?: number;
  faMax?: number;
  ffMin?: number;
  ffMax?: number;
  sx?: number;
  sy?: number;
  vx?: number;
  rot?: number;
  tw?: boolean;
  posXFrac?: NumberPair;
  posYFrac?: NumberPair;
  vxRange?: NumberPair;
  vyRange?: NumberPair;
}

export interface EffectLayer {
  emitter: EffectEmitter;
  /** 0 to 400; ignored by "streaks". */
  count: number;
  shape: EffectShape;
  /** A festival picture used instead of the shape. */
  sprite?: string;
  /** Seconds, 0 to 5. */
  delay?: number;
  /** 1 to 16 colours. */
  palette: RgbColour[];
  opts?: EffectLayerOptions;
}

export interface EffectDefinition {
  /** 1 to 40 letters, digits, "_" and "-"; a built-in id overrides that effect. */
  id: string;
  name?: { zh?: string; en?: string };
  multiShot: boolean;
  /** 1 to 6 layers fired together. */
  layers: EffectLayer[];
}

export type WeatherCondition = 'clear' | 'clouds' | 'fog' | 'rain' | 'snow' | 'thunder' | 'wind';

export interface WeatherBand {
  count: number;
  szMin: number;
  szMax: number;
  /** Maximum opacity, 0 to 1. */
  alpha: number;
}

export interface WeatherDefinition {
  condition: WeatherCondition;
  palette: RgbColour[];
  /** Seconds between ambient particles, at least 0.01. */
  interval: number;
  ambient: WeatherBand;
  transition: WeatherBand;
  /** Lightning. */
  flash?: {
    ambient: WeatherBand;
    transition: WeatherBand;
    cooldownMin: number;
    cooldownMax: number;
    palette: RgbColour[];
  };
}

export interface FxTriggers {
  /** Holiday key → effect id. */
  holiday: Record<string, string>;
  /** Effect ids picked at random on a poke, play or happy chat. */
  everyday: string[];
}

/** A holiday the pet celebrates; `date` is "MM-DD" or "lunar:<key>". */
export interface HolidayInfo {
  key: string;
  zh: string;
  en: string;
  date: string;
  /** Its default effect. */
  fx: string;
  /** Default greeting lines per language. */
  greetings: { zh: string[]; en: string[] };
}

/** A festival picture a layer may use instead of its shape. */
export interface SpriteInfo {
  key: string;
  zh: string;
  en: string;
}

/** The service's built-in data, sent with the configuration so the console keeps no copy. */
export interface FxLibrary {
  effects: EffectDefinition[];
  weather: WeatherDefinition[];
  holidays: HolidayInfo[];
  sprites: SpriteInfo[];
}

export interface FxConfig {
  /** Celebration effects on; true when absent. */
  master?: boolean;
  /** Stored definitions: overrides of built-ins and custom effects. */
  effects: EffectDefinition[];
  /** Ids switched off. */
  disabled: string[];
  triggers: FxTriggers;
  /** Stored weather overrides, one per condition at most. */
  weather: WeatherDefinition[];
  library: FxLibrary;
}

export interface HolidayCopy {
  key: string;
  zh: string[];
  en: string[];
}

export interface PetThinkRss {
  value: string;
  /** 3 when absent. */
  max?: number;
  /** The feeds the service accepted. */
  urls: string[];
}
