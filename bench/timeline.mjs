// Where the host's start-up time goes: the host's own trace marks (LUMORA_STARTUP_TRACE), the
// start of its web processes, and the page's timings from the probe's report, each in ms since
// the process was spawned, as medians over the traced runs.
import { median } from './stats.mjs';

const HASHED = /-[A-Za-z0-9_-]{8}\.(js|css)$/;
// The files the storefront's first screen waits for; later requests are the background loads.
const FIRST_LOAD = new Set(['/index.html', '/assets/index.js', '/assets/index.css', '/assets/zh.js']);

const PAGE_MARKS = [
  ['commit', "page: React's first commit (something in #root)"],
  ['fcp', 'page: first contentful paint (paint timing)'],
  ['chromeInDom', 'page: title bar and sidebar in the document (end of the task adding them)'],
  ['chrome', 'page: title bar and sidebar laid out, about to paint'],
  ['frameInDom', 'page: home header in the document too (end of that task)'],
  ['frame', 'page: FIRST PAINT OF THE FRAME'],
  ['usableInDom', 'page: first product card with its price in the document (end of that task)'],
  ['usable', 'page: HOME USABLE (that card laid out)'],
];

function runEvents(run) {
  const at = new Map();
  const note = (label, time) => {
    if (typeof time === 'number' && !at.has(label)) at.set(label, time - run.spawned);
  };
  for (const line of run.trace.split('\n')) {
    const match = line.match(/^lumora-trace (\S+) (.*)$/);
    if (!match) continue;
    const request = match[2].match(/^(request|answered) (.*)$/);
    const file = request?.[2].replace(HASHED, '.$1');
    if (request && !FIRST_LOAD.has(file)) continue;
    note(request ? `host: ${request[1]} ${file}` : `host: ${match[2]}`, Number(match[1]));
  }
  // Counted from the host process's own start, which is the spawn to within a tick.
  for (const process of run.starts ?? []) note(`process started: ${process.name}`, run.spawned + process.ms);

  const { navigation, resources, pageMarks, marks } = run.report;
  note('page: boot document received', navigation?.responseEnd);
  note('page: DOMContentLoaded done (main script has run)', navigation?.domContentLoaded);
  for (const resource of resources) {
    if (!resource.name.includes('unifiedProducts.baseProducts')) continue;
    note('page: catalogue requested', resource.start);
    note('page: catalogue answered', resource.end);
  }
  for (const mark of pageMarks) {
    if (mark.name === 'lumora:boot') note('page: main script evaluated, React render starts', mark.at);
  }
  for (const [key, label] of PAGE_MARKS) note(label, marks[key]);
  return at;
}

/** The timeline as markdown: one row per event, in order of its median time. */
export function timelineRows(runs, barePaint) {
  const byLabel = new Map();
  for (const run of runs) {
    for (const [label, ms] of runEvents(run)) {
      if (!byLabel.has(label)) byLabel.set(label, []);
      byLabel.get(label).push(ms);
    }
  }
  const events = [...byLabel].map(([label, times]) => ({ label, times, at: median(times) }));
  events.push({ label: 'bare window: first contentful paint (for comparison)', times: [barePaint], at: barePaint });
  events.sort((a, b) => a.at - b.at);
  let previous = 0;
  const lines = [
    `## Start-up timeline of lumora-desktop (ms since spawn, medians of ${runs.length} traced runs)`,
    '',
    '| event | median | range | step |',
    '|---|---|---|---|',
  ];
  for (const { label, times, at } of events) {
    const range = `${Math.min(...times).toFixed(0)}–${Math.max(...times).toFixed(0)}`;
    const seen = times.length < runs.length && !label.startsWith('bare') ? ` (${times.length} runs)` : '';
    lines.push(`| ${label}${seen} | ${at.toFixed(0)} | ${range} | +${(at - previous).toFixed(0)} |`);
    previous = at;
  }
  return lines.join('\n') + '\n';
}
