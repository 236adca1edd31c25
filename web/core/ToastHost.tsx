import { lazy, Suspense, useEffect, useState } from 'react';
import { whenSettled } from './idle';
import { useTheme } from './theme/ThemeProvider';
import { onToastWanted, toastHostReady } from './toast';

export const TOAST_MS = 4000;

// Toasts are never on the first screen: their library loads after it.
const Toaster = lazy(() => import('sonner').then((module) => ({ default: module.Toaster })));

// Mounted right after the container in the same boundary, so its effect runs once the
// container's own (which starts listening) has.
function Ready() {
  useEffect(() => toastHostReady(), []);
  return null;
}

/** Top-centre toasts, 16 px from the window edges; sonner pauses them under the pointer. */
export function ToastHost() {
  const { resolvedTheme } = useTheme();
  const [loading, setLoading] = useState(false);
  useEffect(() => {
    const load = () => setLoading(true);
    const stopWaiting = whenSettled(load, 3000);
    const stopListening = onToastWanted(load);
    return () => {
      stopWaiting();
      stopListening();
    };
  }, []);
  if (!loading) return null;
  return (
    <Suspense fallback={null}>
      <Toaster
        position="top-center"
        offset={16}
        duration={TOAST_MS}
        theme={resolvedTheme ?? 'light'}
      />
      <Ready />
    </Suspense>
  );
}
