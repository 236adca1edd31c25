import type { PromptLocale } from '../../core/rpc/contract/prompts';
import { readReply, replyError } from '../products/errorText';
import { adminFetch } from '../rpc/adminFetch';

/** A translation the service could not give; `message` is the service's own reason when it sent one. */
export class PromptTranslateError extends Error {}

/**
 * The prompt text in `target`, translated by the service's models. Never falls back to the
 * original: a failed or empty answer raises with the service's error, or an empty message.
 */
export async function translatePrompt(text: string, target: PromptLocale): Promise<string> {
  const response = await adminFetch('/api/admin/translate-prompt', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ text, target }),
  });
  const reply = await readReply(response);
  if (response.ok && typeof reply.translated === 'string' && reply.translated.trim() !== '') {
    return reply.translated;
  }
  throw new PromptTranslateError(replyError(reply));
}
