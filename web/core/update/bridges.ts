// The few members of the two native bridges that self-update reaches for. Both are looked up
// on every call: a test (or a late-injected shell script) may put them in place after start.

export interface HostBridgeLike {
  core?: { invoke?: (command: string, args?: unknown) => Promise<unknown> };
  event?: {
    listen?: (event: string, handler: (event: { payload?: unknown }) => void) => Promise<unknown>;
  };
  app?: { getVersion?: () => Promise<unknown> };
}

export interface MobilePlugins {
  App?: { getInfo?: () => Promise<{ version?: unknown } | null | undefined> };
  ApkInstaller?: { downloadAndInstall?: (options: { url: string }) => Promise<unknown> };
}

export function hostBridge(): HostBridgeLike | undefined {
  return (window as unknown as { hostBridge?: HostBridgeLike }).hostBridge;
}

export function mobilePlugins(): MobilePlugins | undefined {
  const bridge = (window as unknown as { mobileBridge?: { Plugins?: MobilePlugins } }).mobileBridge;
  return bridge?.Plugins;
}
