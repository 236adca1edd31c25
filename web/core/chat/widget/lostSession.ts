import { RpcClientError, rpcErrorCode } from '../../rpc/errors';

/** The service no longer knows the conversation: a new one has to be started. */
export function isLostSession(error: unknown): boolean {
  if (rpcErrorCode(error) === 'NOT_FOUND') return true;
  const messages = [error instanceof Error ? error.message : undefined];
  if (error instanceof RpcClientError) messages.push(error.shape?.message);
  return messages.some((text) => typeof text === 'string' && text.includes('会话不存在'));
}
