import { adminFetch } from '../rpc/adminFetch';

/** Languages the console's translation path writes. */
export type TranslateTarget = 'en' | 'ja' | 'ko';

interface TranslateReply {
  translated?: unknown;
  error?: unknown;
}

interface TranslateImageReply {
  changed?: unknown;
  url?: unknown;
  code?: unknown;
}

const RETRY_BASE_MS = 600;

/** Waits between attempts; replaced in tests. */
export const translateTiming = {
  sleep: (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)),
};

async function readJson<T>(response: Response): Promise<T> {
  try {
    const body: unknown = await response.json();
    return body && typeof body === 'object' ? (body as T) : ({} as T);
  } catch {
    return {} as T;
  }
}

/**
 * Machine translation sometimes breaks bold markers into "* *text* *"; this folds every such
 * pair back into "**text**" until nothing changes.
 */
export function repairBoldMarkers(text: string): string {
  let current = text;
  for (;;) {
    const next = current.replace(
      /\* \*([\s\S]*?)\* \*/g,
      (_, inner: string) => `**${inner.trim()}**`,
    );
    if (next === current) return current;
    current = next;
  }
}

/**
 * Translates `text` to `target` through the service, trying up to `attempts` times with 600 ms
 * then 1 200 ms between tries; raises the last error when every attempt fails.
 */
export async function translateText(
  text: string,
  target: TranslateTarget,
  attempts = 3,
): Promise<string> {
  let lastError: Error | null = null;
  for (let attempt = 0; attempt < attempts; attempt++) {
    if (attempt > 0) await translateTiming.sleep(RETRY_BASE_MS * 2 ** (attempt - 1));
    try {
      const response = await adminFetch('/api/admin/translate', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ text, target }),
      });
      const reply = await readJson<TranslateReply>(response);
      if (response.ok && typeof reply.translated === 'string' && reply.translated !== '') {
        return repairBoldMarkers(reply.translated);
      }
      lastError = new Error(
        typeof reply.error === 'string' && reply.error
          ? reply.error
          : `Translate failed (${response.status})`,
      );
    } catch (error) {
      lastError = error instanceof Error ? error : new Error(String(error));
    }
  }
  throw lastError ?? new Error('Translate failed');
}

/** The distinct addresses of the markdown images in `markdown`, in order of first appearance. */
export function markdownImageUrls(markdown: string): string[] {
  const urls: string[] = [];
  for (const match of markdown.matchAll(/!\[[^\]]*\]\(([^\s)]+)/g)) {
    const url = match[1];
    if (url && !urls.includes(url)) urls.push(url);
  }
  return urls;
}

/**
 * English translation of `text` whose images are swapped for translated copies where the service
 * has them. The image pass stops when the service says image translation is disabled; other
 * image failures keep the original picture.
 */
export async function translateToEnglish(text: string): Promise<string> {
  let translated = await translateText(text, 'en');
  const replacements = new Map<string, string>();
  for (const url of markdownImageUrls(translated)) {
    let response: Response;
    try {
      response = await adminFetch('/api/admin/translate-image', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ url, target: 'en' }),
      });
    } catch {
      continue;
    }
    const reply = await readJson<TranslateImageReply>(response);
    if (response.status === 400 && reply.code === 'disabled') break;
    if (
      response.ok &&
      reply.changed === true &&
      typeof reply.url === 'string' &&
      reply.url !== url
    ) {
      replacements.set(url, reply.url);
    }
  }
  for (const [from, to] of replacements) translated = translated.split(from).join(to);
  return translated;
}
