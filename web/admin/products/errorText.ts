/** The message a failed call carries, or "" when it has none worth showing. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : '';
}

/** The `error` member of a plain reply, or "". */
export function replyError(reply: unknown): string {
  if (reply && typeof reply === 'object' && 'error' in reply) {
    const value = (reply as { error?: unknown }).error;
    if (typeof value === 'string') return value;
  }
  return '';
}

/** A plain reply's JSON body, or an empty object when it has none. */
export async function readReply(response: Response): Promise<Record<string, unknown>> {
  try {
    const body: unknown = await response.json();
    return body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}
