import type { AiProvider } from '../../core/rpc/contract/settings';

export type ProviderFormat = AiProvider['format'];
export type ProviderCurrency = AiProvider['currency'];
export type PresetKey = 'deepseek' | 'minimax' | 'xiaomi' | 'xiaomi-tp' | 'anthropic' | 'custom';

interface Preset {
  key: PresetKey;
  /** Vendor host without a path; the wire format picks the path after it. */
  host: string;
  baseURL: string;
  format: ProviderFormat;
  models: string[];
}

const XIAOMI_MODELS = ['mimo-v2.5-pro', 'mimo-v2.5', 'mimo-v2-flash'];
const ANTHROPIC_MODELS = ['claude-sonnet-4-6', 'claude-opus-4-8', 'claude-haiku-4-5-20251001'];

export const PRESETS: readonly Preset[] = [
  {
    key: 'deepseek',
    host: 'https://api.deepseek.com',
    baseURL: 'https://api.deepseek.com/v1',
    format: 'openai',
    models: ['deepseek-v4-flash', 'deepseek-v4-pro'],
  },
  {
    key: 'minimax',
    host: 'https://api.minimaxi.com',
    baseURL: 'https://api.minimaxi.com/v1',
    format: 'openai',
    models: ['MiniMax-M3', 'MiniMax-M2.7'],
  },
  {
    key: 'xiaomi',
    host: 'https://api.xiaomimimo.com',
    baseURL: 'https://api.xiaomimimo.com/v1',
    format: 'openai',
    models: XIAOMI_MODELS,
  },
  {
    key: 'xiaomi-tp',
    host: 'https://token-plan.xiaomimimo.com',
    baseURL: 'https://token-plan.xiaomimimo.com/v1',
    format: 'openai',
    models: XIAOMI_MODELS,
  },
  {
    key: 'anthropic',
    host: 'https://api.anthropic.com',
    baseURL: 'https://api.anthropic.com',
    format: 'anthropic',
    models: ANTHROPIC_MODELS,
  },
  { key: 'custom', host: '', baseURL: '', format: 'openai', models: [] },
];

/** Models offered for a wire format when the preset names none. */
export const FORMAT_MODELS: Record<ProviderFormat, string[]> = {
  openai: [
    'deepseek-v4-flash',
    'deepseek-v4-pro',
    'MiniMax-M3',
    'MiniMax-M2.7',
    ...XIAOMI_MODELS,
    'gpt-5.2',
    'gpt-5-mini',
    'gemini-2.5-pro',
    'gemini-2.5-flash',
    'qwen-max',
  ],
  anthropic: ANTHROPIC_MODELS,
};

export const FAILURE_CHOICES = [1, 2, 3, 5, 10, 20];
export const COOLDOWN_CHOICES = [10, 30, 60, 120, 300, 600];

export interface ProviderForm {
  preset: PresetKey;
  name: string;
  format: ProviderFormat;
  baseURL: string;
  /** Comma-separated, as typed. */
  models: string;
  apiKey: string;
  currency: ProviderCurrency;
  maxFailures: string;
  cooldownSeconds: string;
  enabled: boolean;
}

export const EMPTY_FORM: ProviderForm = {
  preset: 'custom',
  name: '',
  format: 'openai',
  baseURL: '',
  models: '',
  apiKey: '',
  currency: '¥',
  maxFailures: '3',
  cooldownSeconds: '60',
  enabled: true,
};

const presetOf = (key: PresetKey) => PRESETS.find((preset) => preset.key === key)!;

const capitalised = (key: string) => key.charAt(0).toUpperCase() + key.slice(1);

/** Choosing a vendor fills its name, format, address and models; custom leaves the form alone. */
export function withPreset(form: ProviderForm, key: PresetKey): ProviderForm {
  if (key === 'custom') return { ...form, preset: key };
  const preset = presetOf(key);
  return {
    ...form,
    preset: key,
    name: capitalised(key),
    format: preset.format,
    baseURL: preset.baseURL,
    models: preset.models.join(', '),
  };
}

/** Another wire format moves the vendor's address to that format's path and proposes its models. */
export function withFormat(form: ProviderForm, format: ProviderFormat): ProviderForm {
  if (format === form.format) return form;
  const preset = presetOf(form.preset);
  return {
    ...form,
    format,
    baseURL:
      form.preset === 'custom'
        ? form.baseURL
        : `${preset.host}${format === 'openai' ? '/v1' : '/anthropic'}`,
    models: FORMAT_MODELS[format].slice(0, 3).join(', '),
  };
}

/** The models the form suggests: the vendor's own, else every model of the format. */
export function suggestedModels(form: ProviderForm): string[] {
  const own = presetOf(form.preset).models;
  return own.length > 0 ? own : FORMAT_MODELS[form.format];
}

export function modelList(text: string): string[] {
  return text
    .split(',')
    .map((model) => model.trim())
    .filter(Boolean);
}

/** Adds the model when absent, removes it when present. */
export function toggledModel(text: string, model: string): string {
  const models = modelList(text);
  const next = models.includes(model) ? models.filter((m) => m !== model) : [...models, model];
  return next.join(', ');
}

/** The edit form of a stored provider; its key field always starts empty. */
export function formOf(provider: AiProvider): ProviderForm {
  const preset = PRESETS.find(
    (p) => p.key !== 'custom' && p.baseURL === provider.baseURL && p.format === provider.format,
  );
  return {
    preset: preset?.key ?? 'custom',
    name: provider.name,
    format: provider.format,
    baseURL: provider.baseURL,
    models: provider.models.join(', '),
    apiKey: '',
    currency: provider.currency,
    maxFailures: String(provider.maxFailures),
    cooldownSeconds: String(provider.cooldownSeconds),
    enabled: provider.enabled,
  };
}

const numberOr = (text: string, fallback: number) => {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? value : fallback;
};

/** The fields a save sends; a new provider heads the chain until the list is reordered. */
export function providerInput(form: ProviderForm, editing: AiProvider | null) {
  return {
    name: form.name.trim(),
    baseURL: form.baseURL.trim(),
    models: modelList(form.models),
    format: form.format,
    currency: form.currency,
    priority: editing ? editing.priority : 0,
    enabled: form.enabled,
    maxFailures: numberOr(form.maxFailures, 3),
    cooldownSeconds: numberOr(form.cooldownSeconds, 60),
  };
}

/** Providers in chain order: lowest priority first, ties by id. */
export function chainOrder(providers: readonly AiProvider[]): AiProvider[] {
  return [...providers].sort((a, b) => a.priority - b.priority || a.id - b.id);
}

/** Every provider with its 1-based position in `ids`. */
export function priorities(ids: readonly string[]) {
  return ids.map((id, index) => ({ id: Number(id), priority: index + 1 }));
}
