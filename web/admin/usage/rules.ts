// Pure rules of the usage panel: labels and colours of usage sources, figure formats, UTC
// calendar maths and the grouping of logged calls into runs.

import type { UsageLog } from '../../core/rpc/contract/settings';

interface SourceInfo {
  zh: string;
  en: string;
  colour?: string;
}

export const SOURCES: Readonly<Record<string, SourceInfo>> = {
  agent: { zh: '智能体', en: 'Agent', colour: '#0f6f4d' },
  title_translate: { zh: '标题翻译', en: 'Title translation', colour: '#3b82f6' },
  accs_sync: { zh: '同步补译', en: 'Sync translation', colour: '#8b5cf6' },
  keywords: { zh: '关键词生成', en: 'Keywords', colour: '#d68a2c' },
  skill_draft: { zh: 'Skill 草稿', en: 'Skill draft', colour: '#0ea5a3' },
  subcategory_kami: { zh: '子类卡密', en: 'Subcategory key', colour: '#c43b22' },
  prompt_translate: { zh: '提示词翻译', en: 'Prompt translation', colour: '#6366f1' },
  content_translate: { zh: '图文翻译', en: 'Content translation' },
  support: { zh: '在线客服', en: 'Customer service', colour: '#ec4899' },
  support_classify: { zh: '客服问题分类', en: 'Support triage' },
  pipo_pet: { zh: '桌宠台词', en: 'Pet dialogue', colour: '#84cc16' },
  pipo_holiday: { zh: '节日文案', en: 'Holiday copy' },
  pipo_think: { zh: '思维扩散', en: 'Pet musings' },
  kb_embedding: { zh: '知识库向量化', en: 'KB embedding' },
  cs_guide_gen: { zh: '客服指南生成', en: 'CS guide generation' },
  label_condense: { zh: '款式名精简', en: 'Variant label condense' },
  product_create: { zh: 'AI 添加商品', en: 'AI product creation' },
};

export const DEFAULT_SOURCE_COLOUR = '#9b8b74';

/** The label of a usage source in the page language; unknown sources show their key. */
export function sourceLabel(source: string | null | undefined, language: string): string {
  if (!source) return '—';
  const info = Object.hasOwn(SOURCES, source) ? SOURCES[source] : undefined;
  if (!info) return source;
  return language.startsWith('zh') ? info.zh : info.en;
}

export function sourceColour(source: string | null | undefined): string {
  const info = source && Object.hasOwn(SOURCES, source) ? SOURCES[source] : undefined;
  return info?.colour ?? DEFAULT_SOURCE_COLOUR;
}

const present = (value: number | null | undefined): value is number =>
  typeof value === 'number' && Number.isFinite(value);

/** 999, "1.0k", "1.3M", "2.0B"; "—" when absent. */
export function formatTokens(value: number | null | undefined): string {
  if (!present(value)) return '—';
  const size = Math.abs(value);
  if (size < 1e3) return String(Math.round(value));
  if (size < 1e6) return `${(value / 1e3).toFixed(1)}k`;
  if (size < 1e9) return `${(value / 1e6).toFixed(1)}M`;
  return `${(value / 1e9).toFixed(1)}B`;
}

/** "¥0.0050" below a cent, "$0.500" otherwise; "—" when absent. */
export function formatCost(value: number | null | undefined, currency?: string | null): string {
  if (!present(value)) return '—';
  const mark = currency === '¥' ? '¥' : '$';
  return `${mark}${value.toFixed(Math.abs(value) < 0.01 ? 4 : 3)}`;
}

/** Whole percent of the tokens read from the cache; 0 without tokens. */
export function cacheHitRate(
  cacheRead: number | null | undefined,
  total: number | null | undefined,
) {
  return present(total) && total > 0 ? Math.round(((cacheRead ?? 0) / total) * 100) : 0;
}

/** Whole percent of `part` in `whole`, or null when there is no whole. */
export const share = (part: number, whole: number): number | null =>
  whole > 0 ? Math.round((part / whole) * 100) : null;

/* ---- The UTC calendar (the service counts its days and hours in UTC) ---- */

const pad = (n: number) => String(n).padStart(2, '0');

/** "YYYY-MM-DD" of an instant's UTC day. */
export const utcDay = (at: Date): string =>
  `${at.getUTCFullYear()}-${pad(at.getUTCMonth() + 1)}-${pad(at.getUTCDate())}`;

export interface YearMonth {
  year: number;
  /** 1 to 12. */
  month: number;
}

export const monthOf = (at: Date): YearMonth => ({
  year: at.getUTCFullYear(),
  month: at.getUTCMonth() + 1,
});

/** The month `by` months away, across year ends. */
export function shiftMonth({ year, month }: YearMonth, by: number): YearMonth {
  const index = year * 12 + (month - 1) + by;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

/** The cells of a month laid out from Sunday: null for the blanks before the first day. */
export function monthCells({ year, month }: YearMonth): Array<string | null> {
  const lead = new Date(Date.UTC(year, month - 1, 1)).getUTCDay();
  const length = new Date(Date.UTC(year, month, 0)).getUTCDate();
  const days = Array.from({ length }, (_, i) => `${year}-${pad(month)}-${pad(i + 1)}`);
  return [...Array<null>(lead).fill(null), ...days];
}

/** "MM-DD HH:mm", with ":ss" when asked, of an instant in UTC; "" for an invalid one. */
export function utcTime(value: UsageLog['created_at'], seconds = false): string {
  const at = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(at.getTime())) return '';
  const base = `${pad(at.getUTCMonth() + 1)}-${pad(at.getUTCDate())} ${pad(at.getUTCHours())}:${pad(at.getUTCMinutes())}`;
  return seconds ? `${base}:${pad(at.getUTCSeconds())}` : base;
}

/* ---- History ---- */

export interface RunGroup {
  key: string;
  /** Oldest first. */
  logs: UsageLog[];
}

/** The page's logs by run (else task), newest run first; the logs of a run oldest first. */
export function groupRuns(logs: readonly UsageLog[]): RunGroup[] {
  const groups = new Map<string, UsageLog[]>();
  for (const log of logs) {
    const key = log.run_id || log.task || 'unknown';
    groups.set(key, [...(groups.get(key) ?? []), log]);
  }
  const newest = (group: UsageLog[]) => Math.max(...group.map((log) => log.id));
  return [...groups.entries()]
    .map(([key, group]) => ({ key, logs: [...group].sort((a, b) => a.id - b.id) }))
    .sort((a, b) => newest(b.logs) - newest(a.logs));
}

const TASK_LIMIT = 60;

/** The readable request inside a task prompt, at most 60 characters. */
export function taskText(task: string | null | undefined): string {
  const text = task ?? '';
  const tagged = (name: string) =>
    new RegExp(`<${name}>([\\s\\S]*?)</${name}>`).exec(text)?.[1].trim();
  const afterLastTag = () => {
    const end = text.lastIndexOf('</');
    if (end < 0) return undefined;
    const close = text.indexOf('>', end);
    return close < 0 ? undefined : text.slice(close + 1).trim();
  };
  const firstPlainLine = () =>
    text
      .split('\n')
      .map((line) => line.trim())
      .find((line) => line && !line.startsWith('<'));
  const found =
    tagged('user_request') || tagged('human_instruction') || afterLastTag() || firstPlainLine();
  return (found ?? '').slice(0, TASK_LIMIT);
}

export type PagerItem = number | 'gap-before' | 'gap-after';

/** Page buttons (from 0) around `current`: at most seven, with gaps where pages are left out. */
export function pagerItems(current: number, pages: number): PagerItem[] {
  if (pages <= 7) return Array.from({ length: pages }, (_, i) => i);
  const last = pages - 1;
  if (current < 4) return [0, 1, 2, 3, 4, 'gap-after', last];
  if (current > last - 4) return [0, 'gap-before', last - 4, last - 3, last - 2, last - 1, last];
  return [0, 'gap-before', current - 1, current, current + 1, 'gap-after', last];
}

export const HISTORY_LIMIT = 20;

/** Seconds with one decimal, "1.5s"; "—" when absent. */
export const seconds = (ms: number | null | undefined): string =>
  present(ms) ? `${(ms / 1000).toFixed(1)}s` : '—';
