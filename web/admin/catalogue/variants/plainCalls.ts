import { adminFetch } from '../../rpc/adminFetch';
import { EXTRACT_BATCH, type MergeGroup } from './rules';

/** A refusal from a plain path; its message is the service's own text, or empty. */
export class PlainCallError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'PlainCallError';
  }
}

type Answer = Record<string, unknown>;

// An answer that does not parse counts as an empty one; a refused status or a reported error
// becomes a PlainCallError so that nothing reads a refusal as a success.
async function postJson(path: string, body: unknown): Promise<Answer> {
  const response = await adminFetch(path, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  const parsed: unknown = await response.json().catch(() => ({}));
  const answer = parsed && typeof parsed === 'object' ? (parsed as Answer) : {};
  const error = typeof answer.error === 'string' ? answer.error : '';
  if (!response.ok || error) throw new PlainCallError(error);
  return answer;
}

const numberOr = (value: unknown, fallback: number) =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

const optionalNumber = (value: unknown) =>
  typeof value === 'number' && Number.isFinite(value) ? value : undefined;

interface Codes {
  category: string;
  subcategory: string;
}

/** Asks the supplier for the live stock of one accsmarket item; degraded answers are refusals. */
export async function refreshPartnerStock(externalId: number): Promise<number> {
  const answer = await postJson('/api/accsmarket/products/partners', { productId: externalId });
  if (answer.degraded) throw new PlainCallError('');
  return numberOr(answer.stock, 0);
}

export interface ExtractBatch {
  ok: number;
  remaining?: number;
  processed?: number;
}

export async function extractAttrsBatch(codes: Codes): Promise<ExtractBatch> {
  const answer = await postJson('/api/admin/logical-variants/extract-attrs', {
    ...codes,
    limit: EXTRACT_BATCH,
  });
  return {
    ok: numberOr(answer.ok, 0),
    remaining: optionalNumber(answer.remaining),
    processed: optionalNumber(answer.processed),
  };
}

export async function suggestMerge(codes: Codes, mode: 'attrs' | 'label'): Promise<MergeGroup[]> {
  const answer = await postJson('/api/admin/logical-variants/suggest-merge', { ...codes, mode });
  return Array.isArray(answer.groups) ? (answer.groups as MergeGroup[]) : [];
}

export async function applyMerge(codes: Codes, groups: MergeGroup[]): Promise<number> {
  const answer = await postJson('/api/admin/logical-variants/apply-merge', {
    ...codes,
    groups: groups.map((group) => ({
      groupingKey: group.groupingKey,
      externalIds: group.members.map((member) => member.externalId),
    })),
  });
  return numberOr(answer.applied, 0);
}

export async function resolvePending(
  lvId: number,
  action: 'confirm' | 'reject',
  targetLvId?: number | null,
): Promise<void> {
  const body: Record<string, unknown> = { lvId, action };
  if (action === 'confirm' && targetLvId != null) body.targetLvId = targetLvId;
  await postJson('/api/admin/logical-variants/resolve-pending', body);
}
