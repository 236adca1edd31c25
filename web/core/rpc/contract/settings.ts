import type { TimeValue } from './common';
import type {
  EffectDefinition,
  FxConfig,
  FxTriggers,
  HolidayCopy,
  PetThinkRss,
  WeatherCondition,
  WeatherDefinition,
} from './effects';
import { mutation, query } from './define';

/* ---- Catalogue rules and direct mode ---- */

/** "category:subcategory" → its minimum order; a subcategory without an entry has 1 and 1. */
export type MinOrderRules = Record<string, { min: number; step: number }>;

export interface DirectOpsConfig {
  directModeEnabled: boolean;
  healthCronEnabled: boolean;
  /** 0 to 100 000; 0 turns the alert off. */
  lowBalanceThresholdUsd: number;
  /** Milliseconds, 0 to 86 400 000. */
  alertCooldownMs: number;
  selectBlockGraceMs: number;
}

/* ---- Global switches and the raw store ---- */

export interface SettingsCard {
  group: string;
  keys: string[];
}

/** A stored setting. A secret comes without its value, only with how it ends or how long it is. */
export interface SettingsRow {
  key: string;
  value: string;
  secret?: boolean;
  /** The secret's last four characters. */
  tail?: string | null;
  length?: number;
}

export interface SettingsSnapshot {
  // Every switch has a default the console shows while the service leaves it out.
  auditMode?: boolean;
  customerServiceEnabled?: boolean;
  adsEnabled?: boolean;
  adsHomeEnabled?: boolean;
  adsDetailEnabled?: boolean;
  agentEnabled?: boolean;
  /**
   * A secret's value never comes back: it arrives as "" with `secret` set and its `length`; a
   * blank value sent back for it keeps the stored secret. Passwords inside addresses in other
   * values arrive as "user:••••@host", and an address sent back that way keeps its password.
   */
  rows: SettingsRow[];
  cardLayout?: SettingsCard[] | null;
}

export interface ProxyScopes {
  accsmarket: boolean;
  buyaccs: boolean;
  pet: boolean;
  agent: boolean;
  translate: boolean;
  payment: boolean;
  skill_import: boolean;
}

export interface ProxySettings {
  enabled: boolean;
  /** Proxy URLs (http or socks5). */
  pool: string[];
  cooldownMs: number;
  maxFailures: number;
  /** −1 without limit, 0 none. */
  cf1106MaxRetries: number;
  scopes: ProxyScopes;
}

export interface ProxyConfig extends Partial<Omit<ProxySettings, 'scopes'>> {
  scopes?: Partial<ProxyScopes>;
  /** Where the values come from; "mixed": stored settings override the environment. */
  source?: 'settings' | 'env' | 'mixed';
}

/** Secrets come back as their last four characters only. */
export interface SupportIntegrationConfig {
  telegram: {
    configured: boolean;
    botToken: string;
    supportChatId: string;
    systemChatId?: string | null;
    orderChatId?: string | null;
    webhookSecret: string;
  };
  lark: {
    configured: boolean;
    appId: string;
    appSecret: string;
    supportChatId: string;
    systemChatId?: string | null;
    orderChatId?: string | null;
    verificationToken: string;
    encryptKey: string;
    /** Open ids separated by commas or line breaks. */
    adminOpenIds: string;
  };
}

/** Every field as typed; an empty secret keeps the stored one. */
export interface SupportIntegrationInput {
  telegram: {
    botToken: string;
    supportChatId: string;
    systemChatId: string;
    orderChatId: string;
    webhookSecret: string;
  };
  lark: {
    appId: string;
    appSecret: string;
    supportChatId: string;
    systemChatId: string;
    orderChatId: string;
    verificationToken: string;
    encryptKey: string;
    adminOpenIds: string;
  };
}

/* ---- AI providers and model assignment ---- */

export interface AiProvider {
  id: number;
  name: string;
  baseURL: string;
  models: string[];
  format: 'openai' | 'anthropic';
  currency: '$' | '¥';
  /** Lowest first in the fail-over chain. */
  priority: number;
  enabled: boolean;
  maxFailures: number;
  cooldownSeconds: number;
  /** The key itself never comes back. */
  apiKeyLength: number;
}

type ProviderFields = Omit<AiProvider, 'id' | 'apiKeyLength'>;

export type ThinkingMode = 'follow' | 'on' | 'off';

export interface ModuleAssignment {
  /** A provider name; empty means the head of the chain. */
  provider: string;
  /** Absent means "follow". */
  thinking?: ThinkingMode;
}

export interface ModuleConfig {
  groups: Array<{ id: string; labelZh: string; labelEn: string; sources: string[] }>;
  /** `thinkable`: the provider's API has a reasoning switch. */
  providers: Array<{ name: string; thinkable: boolean }>;
  config: Record<string, ModuleAssignment>;
}

/** Replies that may say the stored value returned to its default. */
type Cleared = { cleared?: boolean };

/* ---- AI usage ---- */

export type UsageCurrency = '$' | '¥';

export interface UsageStats {
  totalCalls: number;
  totalTokens: number;
  cacheReadTokens: number;
  totalCost: number;
  /** `dayCost`: since the start of the current UTC day. */
  costByCurrency?: Array<{ currency: UsageCurrency; totalCost: number; dayCost: number }>;
  providerUsage?: Array<{
    provider: string;
    totalCalls: number;
    successCalls: number;
    totalTokens: number;
    totalCost: number;
    currency: UsageCurrency;
  }>;
  /** Per source calls and tokens. */
  sourceBreakdown?: Array<{ source: string; calls: number; tokens: number }>;
  countryBreakdown?: Array<{ country: string; totalCalls: number; totalTokens: number }>;
}

export interface UsageCalendarMonth {
  days: Array<{ date: string; totalCalls: number }>;
  /** `hour` starts "MM/DD HH:". */
  hours: Array<{
    hour: string;
    inputTokens: number;
    outputTokens: number;
    cacheReadTokens: number;
    cost: number;
  }>;
  hoursBySource: Array<{ hour: string; source: string; totalTokens: number }>;
}

export interface UsageDay {
  totalCalls: number;
  successCalls: number;
  cost: number;
  totalTokens: number;
  cacheReadTokens: number;
  cacheWriteTokens: number;
}

export interface UsageLog {
  id: number;
  run_id?: string | null;
  task?: string | null;
  source?: string | null;
  created_at: TimeValue;
  /** 0 running, 1 success, 2 error. */
  status: number;
  steps?: number | null;
  source_ip?: string | null;
  source_country?: string | null;
  model?: string | null;
  provider?: string | null;
  input_tokens?: number | null;
  output_tokens?: number | null;
  total_tokens?: number | null;
  cost?: number | null;
  currency?: string | null;
  duration_ms?: number | null;
  first_token_ms?: number | null;
  /** The failure's message, for calls that failed. */
  error?: string | null;
  /** JSON message list of an agent step. */
  step_prompt?: string | null;
}

/* ---- BuyAccs supplier ---- */

export interface BuyaccsConfig {
  configured: boolean;
  apiKeyMasked?: string | null;
  /** "db": the console's key is in force; "env": the service's own. */
  apiKeySource?: string | null;
  /** True when absent. */
  syncEnabled?: boolean;
  lowBalanceThresholdUsd?: number | null;
}

type Enabled = { enabled: boolean };

export const settings = {
  getMinOrderRules: query<void, MinOrderRules>(),
  setMinOrderRule: mutation<
    { category: string; subcategory: string; min: number; step: number },
    unknown
  >(),
  getDirectOpsConfig: query<void, Partial<DirectOpsConfig>>(),
  setDirectOpsConfig: mutation<DirectOpsConfig, unknown>(),

  getAll: query<void, SettingsSnapshot>(),
  toggleAudit: mutation<Enabled, unknown>(),
  toggleCustomerService: mutation<Enabled, unknown>(),
  toggleAdsEnabled: mutation<Enabled, unknown>(),
  toggleAdsHome: mutation<Enabled, unknown>(),
  toggleAdsDetail: mutation<Enabled, unknown>(),
  toggleAgent: mutation<Enabled, unknown>(),
  set: mutation<{ key: string; value: string }, unknown>(),
  delete: mutation<{ key: string }, unknown>(),
  setCardLayout: mutation<{ cards: SettingsCard[] }, unknown>(),
  getProxyConfig: query<void, ProxyConfig>(),
  setProxyConfig: mutation<ProxySettings, unknown>(),
  getSupportIntegrationConfig: query<void, SupportIntegrationConfig>(),
  setSupportIntegrationConfig: mutation<SupportIntegrationInput, unknown>(),

  getProviders: query<void, AiProvider[]>(),
  addProvider: mutation<ProviderFields & { apiKey: string }, unknown>(),
  /** The whole form (the key only when typed), or the enabled switch alone. */
  updateProvider: mutation<
    (ProviderFields & { id: number; apiKey?: string }) | { id: number; enabled: boolean },
    unknown
  >(),
  /** Every provider with its new 1-based position. */
  reorderProviders: mutation<{ items: Array<{ id: number; priority: number }> }, unknown>(),
  deleteProvider: mutation<{ id: number }, unknown>(),
  getModuleConfig: query<void, ModuleConfig>(),
  setModuleConfig: mutation<{ config: Record<string, ModuleAssignment> }, unknown>(),

  getPetEnabled: query<void, { enabled?: boolean }>(),
  togglePet: mutation<Enabled, { enabled?: boolean }>(),
  getChatProvider: query<
    void,
    {
      /** Lower-case provider keyword; empty for the default. */
      value: string;
      /** The default provider's name; "minimax" when absent. */
      default?: string;
      providers: Array<{ name: string; enabled: boolean; hasModel: boolean }>;
    }
  >(),
  setChatProvider: mutation<{ value: string }, unknown>(),
  getWeatherConfig: query<
    void,
    { enabled?: boolean; windKph?: number | null; windDefault?: number }
  >(),
  setWeatherConfig: mutation<Enabled | { windKph: number }, unknown>(),
  getFxConfig: query<void, FxConfig>(),
  /** `enabled` alone switches every effect; with `id` one effect. */
  setFxEnabled: mutation<Enabled | { id: string; enabled: boolean }, unknown>(),
  resetFx: mutation<{ scope: 'all' }, unknown>(),
  setFxEffect: mutation<EffectDefinition, unknown>(),
  /** `reverted`: a built-in returned to its default. */
  deleteFxEffect: mutation<{ id: string }, { reverted?: boolean }>(),
  /** Without `def` the condition returns to its built-in default. */
  setWeatherFx: mutation<
    { condition: WeatherCondition; def: WeatherDefinition } | { condition: WeatherCondition },
    Cleared
  >(),
  setFxTriggers: mutation<FxTriggers, Cleared>(),
  getHolidayCopies: query<void, HolidayCopy[]>(),
  setHolidayCopy: mutation<HolidayCopy, Cleared>(),
  getPetThinkRss: query<void, PetThinkRss>(),
  setPetThinkRss: mutation<{ value: string }, PetThinkRss>(),

  getUsageStats: query<void, UsageStats>(),
  /** `month` 1 to 12. */
  getUsageCalendarSummary: query<{ year: number; month: number }, UsageCalendarMonth>(),
  /** `date` YYYY-MM-DD. */
  getUsageDay: query<{ date: string }, UsageDay>(),
  /** `page` from 0. */
  getUsageHistory: query<{ page: number; limit: number }, { logs: UsageLog[]; total: number }>(),
  getUsageLogDetail: query<{ id: number }, { step_prompt?: string | null }>(),

  getBuyaccsConfig: query<void, BuyaccsConfig>(),
  /** One change at a time. */
  setBuyaccsConfig: mutation<
    | { lowBalanceThresholdUsd: number }
    | { apiKey: string }
    | { clearApiKey: true }
    | { syncEnabled: boolean },
    unknown
  >(),
};
