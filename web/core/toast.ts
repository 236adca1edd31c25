import type { ExternalToast } from 'sonner';

// Success messages confirm something the user just did and go away quickly; everything else
// stays for the container's default of 4 s.
export const SUCCESS_TOAST_MS = 2000;

type Sonner = (typeof import('sonner'))['toast'];

// The toast library is a chunk of its own, loaded by the host (ToastHost) once the page has
// settled, or at once when a toast is wanted. A toast waits until the host's container is
// mounted: one published before would be missed by it.
let markHostReady: () => void = () => {};
const hostReady = new Promise<void>((resolve) => {
  markHostReady = resolve;
});
let wanted = false;
let wake: (() => void) | null = null;

/** Called by the host once its container listens. */
export function toastHostReady(): void {
  markHostReady();
}

/** The host's way to hear that a toast is waiting for it; returns an unsubscribe. */
export function onToastWanted(listener: () => void): () => void {
  wake = listener;
  if (wanted) listener();
  return () => {
    if (wake === listener) wake = null;
  };
}

function show(run: (sonner: Sonner) => void): void {
  wanted = true;
  wake?.();
  void hostReady
    .then(() => import('sonner'))
    .then(
      (module) => run(module.toast),
      () => {},
    );
}

export const toast = {
  message: (message: string, options?: ExternalToast) => show((sonner) => sonner(message, options)),
  success: (message: string, options?: ExternalToast) =>
    show((sonner) => sonner.success(message, { duration: SUCCESS_TOAST_MS, ...options })),
  error: (message: string, options?: ExternalToast) =>
    show((sonner) => sonner.error(message, options)),
  dismiss: (id?: string | number) => show((sonner) => sonner.dismiss(id)),
};
