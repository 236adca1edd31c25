import type { UsageStats } from '../../core/rpc/contract/settings';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { useAdminFormat, useRegionName } from '../i18n/format';
import { Card, mutedClass } from '../sales/parts';
import { countryFlag } from '../sales/rules';
import {
  cacheHitRate,
  DEFAULT_SOURCE_COLOUR,
  formatCost,
  formatTokens,
  share,
  sourceColour,
  sourceLabel,
} from './rules';

/** The costs per currency joined by `joint`, or the single total when there is no breakdown. */
export function costLine(
  byCurrency: UsageStats['costByCurrency'],
  pick: 'totalCost' | 'dayCost',
  fallback: number | null | undefined,
  joint: string,
): string {
  if (byCurrency?.length) return byCurrency.map((c) => formatCost(c[pick], c.currency)).join(joint);
  return formatCost(fallback);
}

/** The four figures over every logged call. */
export function UsageTiles({ stats }: { stats: UsageStats | undefined }) {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const tiles = [
    { label: t('agentUsageTotal'), value: stats ? f.count(stats.totalCalls) : '—' },
    { label: t('agentUsageTokens'), value: formatTokens(stats?.totalTokens) },
    {
      label: t('agentUsageCache'),
      value: formatTokens(stats?.cacheReadTokens),
      // Without figures there is no rate to give, not a rate of 0 %.
      sub: stats
        ? t('agentUsageCacheHit', { rate: cacheHitRate(stats.cacheReadTokens, stats.totalTokens) })
        : undefined,
    },
    {
      label: t('agentUsageCost'),
      value: stats ? costLine(stats.costByCurrency, 'totalCost', stats.totalCost, ' + ') : '—',
    },
  ];
  return (
    <dl className="grid grid-cols-2 gap-3 lg:grid-cols-4" data-testid="usage-tiles">
      {tiles.map((tile) => (
        <div
          key={tile.label}
          className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
        >
          <dt className={`text-xs ${mutedClass}`}>{tile.label}</dt>
          <dd className="mt-1 text-xl font-semibold tabular-nums text-[var(--foreground)]">
            {tile.value}
          </dd>
          {tile.sub && <dd className={`mt-1 text-xs ${mutedClass}`}>{tile.sub}</dd>}
        </div>
      ))}
    </dl>
  );
}

interface Entry {
  key: string;
  label: string;
  hint: string;
  /** Whole percent of the total, or null without a total. */
  share: number | null;
  colour: string;
}

function EntriesCard({ id, title, entries }: { id: string; title: string; entries: Entry[] }) {
  return (
    <Card labelledBy={id} title={title}>
      <ul className="flex flex-col gap-2" aria-labelledby={id}>
        {entries.map((entry) => (
          <li key={entry.key} className="text-sm">
            <div className="flex items-center gap-2">
              <span
                aria-hidden
                className="h-2.5 w-2.5 shrink-0 rounded-full"
                style={{ backgroundColor: entry.colour }}
              />
              <span className="min-w-0 flex-1 truncate text-[var(--foreground)]">
                {entry.label}
              </span>
              <span className={`text-xs tabular-nums ${mutedClass}`}>{entry.hint}</span>
              <span className="w-10 text-right tabular-nums text-[var(--foreground)]">
                {entry.share === null ? '—' : `${entry.share}%`}
              </span>
            </div>
            <span aria-hidden className="mt-1 block h-1.5 rounded-full bg-black/5 dark:bg-white/10">
              <span
                className="block h-full rounded-full"
                style={{ width: `${entry.share ?? 0}%`, backgroundColor: entry.colour }}
              />
            </span>
          </li>
        ))}
      </ul>
    </Card>
  );
}

/** Providers, sources and countries, each with its share of the calls; absent lists show no card. */
export function UsageBreakdowns({ stats }: { stats: UsageStats }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const region = useRegionName();
  const calls = (count: number) => t('agentUsageCallsUnit', { count });
  const providers: Entry[] = (stats.providerUsage ?? []).map((p) => ({
    key: p.provider,
    label: p.provider,
    hint: `${calls(p.totalCalls)} · ${formatTokens(p.totalTokens)} · ${formatCost(p.totalCost, p.currency)}`,
    share: share(p.totalCalls, stats.totalCalls),
    colour: DEFAULT_SOURCE_COLOUR,
  }));
  const sources: Entry[] = (stats.sourceBreakdown ?? []).map((s) => ({
    key: s.source,
    label: sourceLabel(s.source, language),
    hint: `${calls(s.calls)} · ${formatTokens(s.tokens)}`,
    share: share(s.calls, stats.totalCalls),
    colour: sourceColour(s.source),
  }));
  const countries: Entry[] = (stats.countryBreakdown ?? []).map((c) => ({
    key: c.country,
    label: `${countryFlag(c.country)} ${region(c.country)}`,
    hint: `${calls(c.totalCalls)} · ${formatTokens(c.totalTokens)}`,
    share: share(c.totalCalls, stats.totalCalls),
    colour: DEFAULT_SOURCE_COLOUR,
  }));
  const cards = [
    { id: 'usage-providers', title: t('agentUsageProviders'), entries: providers },
    { id: 'usage-sources', title: t('agentUsageSources'), entries: sources },
    { id: 'usage-countries', title: t('agentUsageCountries'), entries: countries },
  ].filter((card) => card.entries.length > 0);
  if (cards.length === 0) return null;
  return (
    <div className="grid gap-4 lg:grid-cols-3">
      {cards.map((card) => (
        <EntriesCard key={card.id} {...card} />
      ))}
    </div>
  );
}
