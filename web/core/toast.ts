import { toast as sonner, type ExternalToast } from 'sonner';

// Success messages confirm something the user just did and go away quickly; everything else
// stays for the container's default of 4 s.
export const SUCCESS_TOAST_MS = 2000;

export const toast = {
  message: (message: string, options?: ExternalToast) => sonner(message, options),
  success: (message: string, options?: ExternalToast) =>
    sonner.success(message, { duration: SUCCESS_TOAST_MS, ...options }),
  error: (message: string, options?: ExternalToast) => sonner.error(message, options),
  dismiss: (id?: string | number) => sonner.dismiss(id),
};
