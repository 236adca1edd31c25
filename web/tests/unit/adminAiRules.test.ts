import { describe, expect, it } from 'vitest';
import { assignmentsOf, ignoredThinking } from '../../admin/ai/ModelAssignment';
import {
  chainOrder,
  EMPTY_FORM,
  formOf,
  priorities,
  providerInput,
  toggledModel,
  withFormat,
  withPreset,
  type PresetKey,
} from '../../admin/ai/providerRules';
import type { AiProvider, ModuleConfig } from '../../core/rpc/contract/settings';

const stored: AiProvider = {
  id: 7,
  name: 'Main',
  baseURL: 'https://api.deepseek.com/v1',
  models: ['deepseek-v4-pro'],
  format: 'openai',
  currency: '$',
  priority: 4,
  enabled: false,
  maxFailures: 5,
  cooldownSeconds: 300,
  apiKeyLength: 35,
};

describe('provider presets', () => {
  it.each<[PresetKey, string, string, string[]]>([
    ['deepseek', 'Deepseek', 'openai', ['deepseek-v4-flash', 'deepseek-v4-pro']],
    ['minimax', 'Minimax', 'openai', ['MiniMax-M3', 'MiniMax-M2.7']],
    ['xiaomi', 'Xiaomi', 'openai', ['mimo-v2.5-pro', 'mimo-v2.5', 'mimo-v2-flash']],
    ['xiaomi-tp', 'Xiaomi-tp', 'openai', ['mimo-v2.5-pro', 'mimo-v2.5', 'mimo-v2-flash']],
    [
      'anthropic',
      'Anthropic',
      'anthropic',
      ['claude-sonnet-4-6', 'claude-opus-4-8', 'claude-haiku-4-5-20251001'],
    ],
  ])('%s fills name, format, address and models', (key, name, format, models) => {
    const form = withPreset({ ...EMPTY_FORM, apiKey: 'typed' }, key);
    expect(form).toMatchObject({ preset: key, name, format, models: models.join(', ') });
    expect(form.baseURL).toMatch(/^https:\/\/\S+$/);
    expect(form.apiKey).toBe('typed');
  });

  it('custom changes nothing but the preset', () => {
    const filled = withPreset(EMPTY_FORM, 'minimax');
    expect(withPreset(filled, 'custom')).toEqual({ ...filled, preset: 'custom' });
  });

  it('switching MiniMax to Anthropic moves the host to /anthropic with the first three models', () => {
    const form = withFormat(withPreset(EMPTY_FORM, 'minimax'), 'anthropic');
    const host = new URL(withPreset(EMPTY_FORM, 'minimax').baseURL).origin;
    expect(form.baseURL).toBe(`${host}/anthropic`);
    expect(form.models).toBe('claude-sonnet-4-6, claude-opus-4-8, claude-haiku-4-5-20251001');
    const back = withFormat(form, 'openai');
    expect(back.baseURL).toBe(`${host}/v1`);
    expect(back.models).toBe('deepseek-v4-flash, deepseek-v4-pro, MiniMax-M3');
  });

  it('a custom address survives a format change; the same format changes nothing', () => {
    const custom = { ...EMPTY_FORM, baseURL: 'https://llm.local/x', models: 'a' };
    expect(withFormat(custom, 'anthropic').baseURL).toBe('https://llm.local/x');
    expect(withFormat(custom, 'openai')).toBe(custom);
  });

  it('toggles one model in the comma list', () => {
    expect(toggledModel('a, b', 'c')).toBe('a, b, c');
    expect(toggledModel(' a ,b,, ', 'a')).toBe('b');
  });
});

describe('provider form', () => {
  it('edits a stored provider with an empty key and recognises its preset', () => {
    expect(formOf(stored)).toMatchObject({ preset: 'deepseek', apiKey: '', currency: '$' });
    expect(formOf({ ...stored, format: 'anthropic' }).preset).toBe('custom');
    expect(formOf({ ...stored, baseURL: 'https://proxy.example/v1' }).preset).toBe('custom');
  });

  it('a new provider gets priority 0; an edited one keeps its own', () => {
    const form = { ...EMPTY_FORM, name: ' X ', baseURL: ' https://x.example ', models: 'm1, ,m2 ' };
    expect(providerInput(form, null)).toEqual({
      name: 'X',
      baseURL: 'https://x.example',
      models: ['m1', 'm2'],
      format: 'openai',
      currency: '¥',
      priority: 0,
      enabled: true,
      maxFailures: 3,
      cooldownSeconds: 60,
    });
    expect(providerInput(formOf(stored), stored)).toMatchObject({
      priority: 4,
      enabled: false,
      maxFailures: 5,
      cooldownSeconds: 300,
    });
  });

  it('falls back to 3 failures and 60 s when the numbers are not numbers', () => {
    const input = providerInput({ ...EMPTY_FORM, maxFailures: '', cooldownSeconds: 'x' }, null);
    expect([input.maxFailures, input.cooldownSeconds]).toEqual([3, 60]);
  });

  it('orders the chain by priority, ties by id, and numbers a new order from 1', () => {
    const list = [
      { ...stored, id: 3, priority: 1 },
      { ...stored, id: 2, priority: 1 },
      { ...stored, id: 1, priority: 0 },
    ];
    expect(chainOrder(list).map((p) => p.id)).toEqual([1, 2, 3]);
    expect(priorities(['3', '1'])).toEqual([
      { id: 3, priority: 1 },
      { id: 1, priority: 2 },
    ]);
  });
});

describe('model assignment', () => {
  const data: ModuleConfig = {
    groups: [
      { id: 'agent', labelZh: '智能体', labelEn: 'Agent', sources: ['agent'] },
      { id: 'pet', labelZh: '桌宠', labelEn: 'Desk pet', sources: ['pipo_pet'] },
    ],
    providers: [
      { name: 'Deepseek', thinkable: false },
      { name: 'Claude', thinkable: true },
    ],
    config: { pet: { provider: 'Claude' } },
  };

  it('fills every group, absent thinking meaning follow', () => {
    expect(assignmentsOf(data)).toEqual({
      agent: { provider: '', thinking: 'follow' },
      pet: { provider: 'Claude', thinking: 'follow' },
    });
  });

  it.each([
    ['Deepseek', 'on', true],
    ['Deepseek', 'off', false],
    ['Claude', 'on', false],
    ['', 'on', false],
  ] as const)('%s forced %s warns: %s', (provider, thinking, warns) => {
    expect(ignoredThinking(data, { provider, thinking })).toBe(warns);
  });
});
