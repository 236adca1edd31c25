import type { ReactNode } from 'react';
import { vi } from 'vitest';
import type {
  UsageCalendarMonth,
  UsageDay,
  UsageLog,
  UsageStats,
} from '../../core/rpc/contract/settings';
import type { Locale } from '../../core/i18n/locales';
import UsageScreen from '../../admin/usage/UsageScreen';
import { fakeAdminClient, renderAdmin, signedInAs } from './adminHarness';

// Replies of the usage panel's procedures, and the panel rendered against them.

export const stats: UsageStats = {
  totalCalls: 1234,
  totalTokens: 1_250_000,
  cacheReadTokens: 250_000,
  totalCost: 1.7,
  costByCurrency: [
    { currency: '¥', totalCost: 1.2, dayCost: 0.005 },
    { currency: '$', totalCost: 0.5, dayCost: 0.25 },
  ],
  providerUsage: [],
  sourceBreakdown: [
    { source: 'agent', calls: 617, tokens: 900_000 },
    { source: 'mystery', calls: 617, tokens: 350_000 },
  ],
  countryBreakdown: [],
};

export const noMonth: UsageCalendarMonth = { days: [], hours: [], hoursBySource: [] };

const hour = (label: string, input: number) => ({
  hour: label,
  inputTokens: input,
  outputTokens: 100,
  cacheReadTokens: 0,
  cost: 0.002,
});

/** December 2026 with calls on the 30th and the 31st (the clock's UTC day). */
export const december: UsageCalendarMonth = {
  days: [
    { date: '2026-12-30', totalCalls: 4 },
    { date: '2026-12-31', totalCalls: 2 },
  ],
  hours: [hour('12/30 09:00', 1900), hour('12/31 08:00', 400), hour('12/31 19:00', 2400)],
  hoursBySource: [
    { hour: '12/30 09:00', source: 'agent', totalTokens: 2000 },
    { hour: '12/31 08:00', source: 'agent', totalTokens: 500 },
    { hour: '12/31 19:00', source: 'support', totalTokens: 2500 },
  ],
};

export const quietDay: UsageDay = {
  totalCalls: 0,
  successCalls: 0,
  cost: 0,
  totalTokens: 0,
  cacheReadTokens: 0,
  cacheWriteTokens: 0,
};

export const log = (id: number, over: Partial<UsageLog> = {}): UsageLog => ({
  id,
  run_id: `run-${id}`,
  task: `<user_request>task ${id}</user_request>`,
  source: 'title_translate',
  created_at: '2026-12-31T08:15:00Z',
  status: 1,
  steps: 1,
  source_ip: '203.0.113.9',
  source_country: 'SG',
  model: 'gpt-x',
  provider: 'relay',
  input_tokens: 1000,
  output_tokens: 250,
  total_tokens: 1250,
  cost: 0.005,
  currency: '¥',
  duration_ms: 1500,
  first_token_ms: 300,
  ...over,
});

export interface Answers {
  stats?: UsageStats | Error;
  month?: (year: number, month: number) => UsageCalendarMonth | Error;
  day?: (date: string) => UsageDay | Error;
  history?: (page: number) => { logs: UsageLog[]; total: number } | Error;
  detail?: (id: number) => { step_prompt: string | null };
}

export async function renderUsage(
  answers: Answers = {},
  locale: Locale = 'zh',
  ui: ReactNode = <UsageScreen />,
) {
  signedInAs();
  const client = fakeAdminClient((path, input) => {
    const i = input as Record<string, number & string>;
    switch (path) {
      case 'settings.getUsageStats':
        return answers.stats ?? stats;
      case 'settings.getUsageCalendarSummary':
        return (answers.month ?? ((y, m) => (y === 2026 && m === 12 ? december : noMonth)))(
          i.year,
          i.month,
        );
      case 'settings.getUsageDay':
        return answers.day?.(i.date) ?? quietDay;
      case 'settings.getUsageHistory':
        return answers.history?.(i.page) ?? { logs: [], total: 0 };
      case 'settings.getUsageLogDetail':
        return answers.detail?.(i.id) ?? { step_prompt: null };
    }
    return new Error(`unexpected ${path}`);
  });
  const view = await renderAdmin(ui, { client, locale });
  const calls = (path: string) =>
    client.query.mock.calls.filter(([p]) => p === `settings.${path}`).map(([, arg]) => arg);
  return { ...view, calls };
}

/** 20:00 UTC on New Year's Eve is already 1 January in Shanghai: the panel keeps to UTC. */
export function fixUsageClock() {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-12-31T20:00:00Z'));
}
