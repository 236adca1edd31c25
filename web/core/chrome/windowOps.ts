/** The host's window operations the title bar uses. */
export type WindowOp = 'minimize' | 'toggleMaximize' | 'close';

type WindowHandle = Partial<Record<WindowOp, () => unknown>>;

interface HostWindowBridge {
  window?: { getCurrentWindow?: () => WindowHandle | undefined };
  webviewWindow?: { getCurrentWebviewWindow?: () => WindowHandle | undefined };
}

function currentWindowHandle(): WindowHandle | undefined {
  const bridge = (window as unknown as { hostBridge?: HostWindowBridge }).hostBridge;
  const viaWindow = bridge?.window?.getCurrentWindow;
  if (typeof viaWindow === 'function') return viaWindow();
  const viaWebview = bridge?.webviewWindow?.getCurrentWebviewWindow;
  if (typeof viaWebview === 'function') return viaWebview();
  return undefined;
}

/**
 * Asks the host to minimise, maximise/restore or close the window. Without a bridge, a handle
 * or the operation, or when the host refuses, the button simply does nothing.
 */
export function runWindowOp(op: WindowOp): void {
  try {
    const handle = currentWindowHandle();
    const operation = handle?.[op];
    if (typeof operation !== 'function') return;
    // A refusal arrives as a rejected promise; it is as harmless as a missing handle.
    Promise.resolve(operation.call(handle)).catch(() => {});
  } catch {
    // Nothing useful to tell the user: the window just stays as it is.
  }
}
