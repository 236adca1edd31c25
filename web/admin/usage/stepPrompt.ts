// Reads an agent step's prompt (a JSON message list) for the few lines worth showing in a run.

export interface StepDetail {
  request?: string;
  stepInfo?: string;
  url?: string;
  evaluation?: string;
  memory?: string;
  nextGoal?: string;
  action?: string;
}

const REQUEST_LIMIT = 120;
const URL_LIMIT = 60;

function block(text: string, name: string): string | undefined {
  return new RegExp(`<${name}>([\\s\\S]*?)</${name}>`).exec(text)?.[1];
}

function line(text: string, label: string): string | undefined {
  const start = text.indexOf(label);
  if (start < 0) return undefined;
  const rest = text.slice(start + label.length);
  const value = rest.split('\n', 1)[0].trim();
  return value || undefined;
}

function messageText(content: unknown): string | undefined {
  if (typeof content === 'string') return content;
  if (!Array.isArray(content)) return undefined;
  const parts = content
    .map((part) =>
      part && typeof part === 'object' && typeof (part as { text?: unknown }).text === 'string'
        ? (part as { text: string }).text
        : '',
    )
    .filter(Boolean);
  return parts.length ? parts.join('\n') : undefined;
}

/** The latest step's block of the history, by its number. */
function latestStep(history: string): string | undefined {
  let best: { n: number; body: string } | undefined;
  for (const m of history.matchAll(/<step_(\d+)>([\s\S]*?)<\/step_\1>/g)) {
    const n = Number(m[1]);
    if (!best || n > best.n) best = { n, body: m[2] };
  }
  return best?.body;
}

/** The detail of a step prompt, or null when it cannot be read. */
export function parseStepPrompt(prompt: string | null | undefined): StepDetail | null {
  if (!prompt) return null;
  let messages: unknown;
  try {
    messages = JSON.parse(prompt);
  } catch {
    return null;
  }
  if (!Array.isArray(messages)) return null;
  const user = messages.find(
    (m): m is { content: unknown } =>
      !!m && typeof m === 'object' && (m as { role?: unknown }).role === 'user',
  );
  const text = user ? messageText(user.content) : undefined;
  if (!text) return null;
  const detail: StepDetail = {};
  const state = block(text, 'agent_state');
  if (state) {
    detail.request = block(state, 'user_request')?.trim().slice(0, REQUEST_LIMIT);
    detail.stepInfo = block(state, 'step_info')?.trim();
  }
  const history = block(text, 'agent_history');
  const step = history ? latestStep(history) : undefined;
  if (step) {
    detail.evaluation = line(step, 'Evaluation of Previous Step:');
    detail.memory = line(step, 'Memory:');
    detail.nextGoal = line(step, 'Next Goal:');
    detail.action = line(step, 'Action Results:');
  }
  const browser = block(text, 'browser_state');
  if (browser) detail.url = line(browser, 'Current URL:');
  const found = Object.values(detail).some((value) => value !== undefined);
  return found ? detail : null;
}

/** Host and path of an address, at most 60 characters; the text itself when it is no URL. */
export function shortUrl(address: string): string {
  let shown = address;
  try {
    const url = new URL(address);
    shown = `${url.host}${url.pathname === '/' ? '' : url.pathname}`;
  } catch {
    // Not an absolute address: shown as it came.
  }
  return shown.length > URL_LIMIT ? `${shown.slice(0, URL_LIMIT - 1)}…` : shown;
}
