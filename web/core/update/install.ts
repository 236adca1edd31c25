import { detectPlatform } from '../platform';
import { hostBridge, mobilePlugins } from './bridges';
import { installProgressStore } from './updateState';

function mobileInstaller() {
  return mobilePlugins()?.ApkInstaller;
}

/** Whether this setting can download and start an installer by itself. */
export function canAutoInstall(): boolean {
  const { shell, os } = detectPlatform();
  if (shell === 'desktopShell') {
    return (os === 'windows' || os === 'macos') && typeof hostBridge()?.core?.invoke === 'function';
  }
  if (shell === 'mobileShell') {
    return os === 'android' && typeof mobileInstaller()?.downloadAndInstall === 'function';
  }
  return false;
}

function asCount(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

let listening = false;

// The host's progress events are followed once per page; the listener is never removed.
async function ensureProgressListener(): Promise<void> {
  const listen = hostBridge()?.event?.listen;
  if (listening || typeof listen !== 'function') return;
  listening = true;
  try {
    await listen('update-progress', (event) => {
      const payload = (event?.payload ?? {}) as { downloaded?: unknown; total?: unknown };
      installProgressStore.set({
        active: true,
        downloaded: asCount(payload.downloaded),
        total: asCount(payload.total),
      });
    });
  } catch {
    listening = false;
  }
}

let running: Promise<void> | null = null;

async function install(url: string): Promise<void> {
  if (!/^https:\/\//i.test(url)) throw new Error('非法下载地址');
  const { shell } = detectPlatform();
  const invoke = hostBridge()?.core?.invoke;
  if (shell === 'desktopShell' && typeof invoke === 'function') {
    await ensureProgressListener();
    installProgressStore.set({ active: true, downloaded: 0, total: 0 });
    try {
      await invoke('install_update', { url });
    } catch (error) {
      throw new Error(error instanceof Error ? error.message : String(error));
    }
    return;
  }
  const installer = mobileInstaller();
  if (shell === 'mobileShell' && typeof installer?.downloadAndInstall === 'function') {
    await installer.downloadAndInstall({ url });
    return;
  }
  throw new Error('当前环境不支持自动安装');
}

/**
 * Downloads and starts the installer at `url`. Only one install runs per page: a second caller
 * while one is in flight shares its outcome instead of starting another download.
 */
export function startInstall(url: string): Promise<void> {
  if (running) return running;
  const attempt = install(url).finally(() => {
    running = null;
  });
  running = attempt;
  return attempt;
}
