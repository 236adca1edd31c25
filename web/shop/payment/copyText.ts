import { toast } from '../../core/toast';

/**
 * Copies text and confirms with a success toast once the clipboard has taken it; without clipboard
 * access the text stays on screen to select, and `failure` (when given) says so.
 */
export async function copyWithToast(
  text: string,
  confirmation: string,
  failure?: string,
): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    if (failure) toast.error(failure);
    return;
  }
  toast.success(confirmation);
}
