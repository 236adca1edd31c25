import { CheckCircle2, ChevronDown, ChevronRight, Loader2, XCircle } from 'lucide-react';
import { rpc } from '../../core/rpc/hooks';
import type { UsageLog } from '../../core/rpc/contract/settings';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { useRegionName } from '../i18n/format';
import { cellClass, mutedClass } from '../sales/parts';
import { countryFlag } from '../sales/rules';
import {
  formatCost,
  formatTokens,
  seconds,
  sourceLabel,
  taskText,
  utcTime,
  type RunGroup,
} from './rules';
import { parseStepPrompt, shortUrl } from './stepPrompt';

export const LOG_DETAIL_STALE_MS = 300_000;

const STATUS = [
  { key: 'agentUsageRunning', Icon: Loader2, className: 'text-amber-600 dark:text-amber-400' },
  { key: 'agentUsageSuccess', Icon: CheckCircle2, className: 'text-green-700 dark:text-green-400' },
  { key: 'agentUsageError', Icon: XCircle, className: 'text-red-700 dark:text-red-400' },
] as const;

const statusOf = (status: number) => STATUS[status] ?? STATUS[2];

function StatusIcon({ status }: { status: number }) {
  const t = useAdminTexts();
  const { key, Icon, className } = statusOf(status);
  return (
    <span role="img" aria-label={t(key)} title={t(key)} className={className}>
      <Icon aria-hidden size={16} />
    </span>
  );
}

function StatusBadge({ status }: { status: number }) {
  const t = useAdminTexts();
  const { key, className } = statusOf(status);
  return (
    <span className={`rounded-full border border-current px-1.5 text-[11px] ${className}`}>
      {t(key)}
    </span>
  );
}

const sum = (logs: UsageLog[], pick: (log: UsageLog) => number | null | undefined) =>
  logs.reduce((total, log) => total + (pick(log) ?? 0), 0);

/** One step of an expanded run, with what its prompt says when it can be read. */
function StepRow({ log, index }: { log: UsageLog; index: number }) {
  const detail = rpc.settings.getUsageLogDetail.useQuery(
    { id: log.id },
    { staleTime: LOG_DETAIL_STALE_MS },
  );
  const parsed = parseStepPrompt(detail.data?.step_prompt);
  const firstToken = log.first_token_ms == null ? '' : ` / ${seconds(log.first_token_ms)}`;
  const facts: Array<[string, string | undefined]> = parsed
    ? index === 0
      ? [
          ['URL', parsed.url && shortUrl(parsed.url)],
          ['Task', parsed.request],
        ]
      : [
          ['URL', parsed.url && shortUrl(parsed.url)],
          ['Eval', parsed.evaluation],
          ['Memory', parsed.memory],
          ['Next Goal', parsed.nextGoal],
          ['Action', parsed.action],
        ]
    : [];
  return (
    <tr data-testid="usage-step">
      <td />
      <td colSpan={5} className={`${cellClass} text-xs`}>
        <div className="flex flex-wrap items-center gap-x-3 gap-y-1">
          <span className="font-medium">Step {index + 1}</span>
          <span className={mutedClass}>{utcTime(log.created_at, true)}</span>
          <span className={mutedClass}>
            {seconds(log.duration_ms)}
            {firstToken}
          </span>
          <span>
            {formatTokens(log.input_tokens)}→{formatTokens(log.output_tokens)} tok
          </span>
          <span>{formatCost(log.cost, log.currency)}</span>
          <StatusBadge status={log.status} />
        </div>
        {facts.some(([, value]) => value) && (
          <dl className="mt-1 grid grid-cols-[auto_1fr] gap-x-2 break-words">
            {facts
              .filter(([, value]) => value)
              .map(([label, value]) => (
                <div key={label} className="contents">
                  <dt className={mutedClass}>{label}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
          </dl>
        )}
      </td>
    </tr>
  );
}

/** A run's row, and its steps when it is expanded. */
export function RunRows({
  group,
  expanded,
  onToggle,
}: {
  group: RunGroup;
  expanded: boolean;
  onToggle: () => void;
}) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const region = useRegionName();
  const { logs } = group;
  const first = logs[0];
  const last = logs[logs.length - 1];
  const several = logs.length > 1;
  const task = taskText(logs.find((log) => log.task)?.task) || '—';
  const when = several
    ? `${utcTime(first.created_at)} → ${utcTime(last.created_at, true)}`
    : utcTime(first.created_at);
  const country = first.source_country;
  const firstToken = first.first_token_ms == null ? '' : ` /${seconds(first.first_token_ms)}`;
  return (
    <>
      <tr>
        <td className={cellClass}>
          {several ? (
            <button
              type="button"
              aria-expanded={expanded}
              aria-label={
                expanded ? t('agentUsageCollapse') : t('agentUsageExpand', { count: logs.length })
              }
              onClick={onToggle}
              className="inline-flex items-center gap-0.5 rounded-md px-1 font-medium hover:bg-black/5 focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10"
            >
              {expanded ? (
                <ChevronDown aria-hidden size={14} />
              ) : (
                <ChevronRight aria-hidden size={14} />
              )}
              {logs.length}
            </button>
          ) : (
            <StatusIcon status={first.status} />
          )}
        </td>
        <td className={`${cellClass} max-w-72`}>
          <span className="block truncate" title={task}>
            {task}
          </span>
          <span className={`block text-[11px] ${mutedClass}`}>
            {sourceLabel(first.source, language)} · {when}
          </span>
        </td>
        <td className={cellClass}>
          <span className="block">{first.source_ip || '—'}</span>
          {country && (
            <span className={`block text-[11px] ${mutedClass}`}>
              {countryFlag(country)} {region(country)}
            </span>
          )}
        </td>
        <td className={cellClass}>
          <span className="block">{first.model || '—'}</span>
          <span className={`block text-[11px] ${mutedClass}`}>{first.provider || '—'}</span>
        </td>
        <td className={cellClass}>{formatTokens(sum(logs, (log) => log.total_tokens))}</td>
        <td className={cellClass}>
          <span className="block">
            {seconds(sum(logs, (log) => log.duration_ms))}
            {firstToken}
          </span>
          <span className={`block text-[11px] ${mutedClass}`}>
            {formatCost(
              sum(logs, (log) => log.cost),
              first.currency,
            )}
          </span>
        </td>
      </tr>
      {several && expanded && logs.map((log, i) => <StepRow key={log.id} log={log} index={i} />)}
    </>
  );
}
