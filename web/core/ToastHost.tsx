import { Toaster } from 'sonner';
import { useTheme } from './theme/ThemeProvider';

export const TOAST_MS = 4000;

/** Top-centre toasts, 16 px from the window edges; sonner pauses them under the pointer. */
export function ToastHost() {
  const { resolvedTheme } = useTheme();
  return (
    <Toaster
      position="top-center"
      offset={16}
      duration={TOAST_MS}
      theme={resolvedTheme ?? 'light'}
    />
  );
}
