// The skills editor's plain paths. Every answer is read as JSON; a body that is not JSON reads
// as an empty answer, so callers fall back to their own failure text.
import type { SkillFile } from '../../core/rpc/contract/prompts';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { adminFetch } from '../rpc/adminFetch';

export interface SkillImportReply {
  name?: string;
  description?: string;
  files?: SkillFile[];
  error?: string;
}

export interface SkillDraftReply {
  skillMd?: string;
  error?: string;
}

export interface SkillAssetReply {
  url?: string;
  mime?: string;
  error?: string;
}

async function answerOf<T>(response: Promise<Response>): Promise<T> {
  const reply = await response;
  try {
    return (await reply.json()) as T;
  } catch {
    return {} as T;
  }
}

function postJson<T>(path: string, body: unknown): Promise<T> {
  return answerOf<T>(
    adminFetch(path, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(body),
    }),
  );
}

function postBytes<T>(path: string, body: Blob): Promise<T> {
  return answerOf<T>(
    adminFetch(path, {
      method: 'POST',
      headers: { 'content-type': 'application/octet-stream' },
      body,
    }),
  );
}

export const draftSkill = (description: string) =>
  postJson<SkillDraftReply>('/api/admin/skill-draft', { description });

export const importSkillFromUrl = (url: string) =>
  postJson<SkillImportReply>('/api/admin/skill-import-url', { url });

export const importSkillZip = (archive: Blob) =>
  postBytes<SkillImportReply>('/api/admin/skill-import-zip', archive);

export const uploadSkillAsset = (slug: string, path: string, file: Blob) =>
  postBytes<SkillAssetReply>(
    `/api/admin/skill-asset?slug=${encodeURIComponent(slug)}&path=${encodeURIComponent(path)}`,
    file,
  );

/** Where the page loads a stored asset from (an <img> or a download link). */
export function assetAddress(url: string): string {
  return url.startsWith('/api/') ? serviceUrl(url) : '';
}

/** A failure's own text (the service's message), else the fixed fallback. */
export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}
