// What a process and everything it spawned hold in memory, read from /proc. The web views' work
// happens in helper processes (WebKitWebProcess, WebKitNetworkProcess), so a window's cost is
// the sum over its whole process tree.
import fs from 'node:fs';

// The kernel counts process start times in clock ticks; Linux has used 100 a second on every
// common architecture for a long time.
const TICK_MS = 10;

function readStat(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name is in parentheses and may hold spaces; the fields after it are fixed.
    const close = text.lastIndexOf(')');
    const fields = text.slice(close + 2).split(' ');
    return { name: text.slice(text.indexOf('(') + 1, close), ppid: Number(fields[1]), start: Number(fields[19]) };
  } catch {
    return null; // the process has ended in the meantime
  }
}

/** The process and all its descendants, each with its name and start time in ticks. */
export function processTree(root) {
  const children = new Map();
  const stats = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readStat(entry);
    if (!stat) continue;
    stats.set(Number(entry), stat);
    if (!children.has(stat.ppid)) children.set(stat.ppid, []);
    children.get(stat.ppid).push(Number(entry));
  }
  const tree = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.shift();
    const stat = stats.get(pid);
    if (!stat) continue;
    tree.push({ pid, ...stat });
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

function kib(text, field) {
  const match = text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
  return match ? Number(match[1]) : null;
}

/**
 * Memory of the tree in KiB: the proportional set size (shared pages split between the
 * processes mapping them) where smaps_rollup is readable, else the resident set size; `measure`
 * says which, and is 'RSS' as soon as one process had to fall back.
 */
export function treeMemory(root) {
  let total = 0;
  let rss = 0;
  let measure = 'PSS';
  const tree = processTree(root);
  for (const { pid } of tree) {
    let pss = null;
    let resident = null;
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      pss = kib(rollup, 'Pss');
      resident = kib(rollup, 'Rss');
    } catch {
      try {
        resident = kib(fs.readFileSync(`/proc/${pid}/status`, 'utf8'), 'VmRSS');
      } catch {
        continue; // ended in the meantime
      }
    }
    if (pss === null) measure = 'RSS';
    total += pss ?? resident ?? 0;
    rss += resident ?? 0;
  }
  return { kib: measure === 'PSS' ? total : rss, rssKib: rss, measure, processes: tree.length };
}

/** When each descendant started, in ms after the root process (10 ms steps). */
export function startOffsets(root) {
  const tree = processTree(root);
  const base = tree[0]?.start ?? 0;
  return tree.slice(1).map((p) => ({ name: p.name, ms: (p.start - base) * TICK_MS }));
}
