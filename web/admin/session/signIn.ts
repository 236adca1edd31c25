import { serviceUrl } from '../../core/rpc/serviceUrl';

export const SIGN_IN_FAILED = '登录失败';
export const SEND_FAILED = '发送失败';

export type SignInBody = { username: string; password: string } | { email: string; code: string };

export interface SignedIn {
  token: string;
  email: string;
}

type Reply = Record<string, unknown>;

/** POSTs JSON without the admin header; an unreadable reply counts as an empty object. */
export async function postJson(
  path: string,
  body: unknown,
): Promise<{ ok: boolean; reply: Reply }> {
  const response = await fetch(serviceUrl(path), {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
    credentials: 'omit',
  });
  let reply: Reply = {};
  try {
    const parsed: unknown = await response.json();
    if (typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) {
      reply = parsed as Reply;
    }
  } catch {
    // an unreadable reply says nothing more than its status
  }
  return { ok: response.ok, reply };
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** Signs in by password or e-mail code; rejects with the service's own words when it says no. */
export async function requestSignIn(body: SignInBody): Promise<SignedIn> {
  const { ok, reply } = await postJson('/api/admin/login', body);
  const token = text(reply.token);
  if (!ok || !token) throw new Error(text(reply.error) || SIGN_IN_FAILED);
  return { token, email: text(reply.email) };
}

/** Asks the service to mail a sign-in code. The mail itself is always in Chinese. */
export async function requestSignInCode(email: string): Promise<void> {
  const { ok, reply } = await postJson('/api/admin/send-code', { email, locale: 'zh' });
  if (!ok) throw new Error(text(reply.error) || SEND_FAILED);
}

/** Revokes the token on the service; the console signs out whatever the answer. */
export function revokeOnService(token: string): void {
  if (!token) return;
  void fetch(serviceUrl('/api/admin/logout'), {
    method: 'POST',
    headers: { authorization: `Bearer ${token}` },
    credentials: 'omit',
  }).catch(() => {});
}
