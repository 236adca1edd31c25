import { serviceUrl } from '../../rpc/serviceUrl';

/** Largest picture the chat accepts: 5 MiB. */
export const IMAGE_LIMIT_BYTES = 5 * 1024 * 1024;

export type ImageProblem = 'invalid' | 'tooLarge' | 'failed';

/** Why a picture cannot be sent before it is even uploaded, or null when it may go. */
export function checkChatImage(file: Pick<File, 'type' | 'size'>): ImageProblem | null {
  if (!file.type.startsWith('image/')) return 'invalid';
  if (file.size > IMAGE_LIMIT_BYTES) return 'tooLarge';
  return null;
}

/**
 * The file a paste hands the chat: its first picture, else its first file of another kind (which
 * the checks then refuse with a reason). Null for a paste of text alone.
 */
export function pastedFile(items: DataTransferItemList | null | undefined): File | null {
  const files = Array.from(items ?? []).filter((item) => item.kind === 'file');
  const chosen = files.find((item) => item.type.startsWith('image/')) ?? files[0];
  return chosen?.getAsFile() ?? null;
}

/**
 * Uploads a picture into the conversation and gives back its address (service-relative). Any
 * refusal or unreadable answer is a failure: the service checks the bytes and may still say no.
 */
export async function uploadChatImage(sessionId: string, file: File): Promise<string> {
  const response = await fetch(
    serviceUrl(`/api/support/upload?sessionId=${encodeURIComponent(sessionId)}`),
    { method: 'POST', headers: { 'content-type': file.type }, body: file },
  );
  if (!response.ok) throw new Error(`upload answered ${response.status}`);
  const body: unknown = await response.json();
  const url = typeof body === 'object' && body !== null ? (body as { url?: unknown }).url : null;
  if (typeof url !== 'string' || !url) throw new Error('upload answered without an address');
  return url;
}
