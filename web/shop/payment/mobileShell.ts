/**
 * The mobile shell's facilities that the payment step uses, as its `mobileBridge` global offers
 * them. None exists in the desktop host or a browser; every member is optional and is looked up
 * at the moment of use.
 */
export interface PhotoSaverPlugin {
  /** Saves a PNG given as a data address into the named album. */
  saveImage(options: { dataUrl: string; fileName: string; album: string }): Promise<unknown>;
}

export interface MediaAlbum {
  name: string;
  identifier: string;
}

export interface MediaPlugin {
  createAlbum(options: { name: string }): Promise<unknown>;
  getAlbums(): Promise<{ albums?: MediaAlbum[] }>;
  /** Android only: the folder that holds the albums. */
  getAlbumsPath?(): Promise<{ path?: string }>;
  savePhoto(options: {
    path: string;
    albumIdentifier?: string;
    fileName: string;
  }): Promise<unknown>;
}

export interface AppLauncherPlugin {
  openUrl(options: { url: string }): Promise<{ completed?: boolean } | undefined>;
}

export interface HapticsPlugin {
  vibrate?(options: { duration: number }): Promise<unknown> | unknown;
}

export interface MobileShellPlugins {
  PhotoSaver?: PhotoSaverPlugin;
  Media?: MediaPlugin;
  AppLauncher?: AppLauncherPlugin;
  Haptics?: HapticsPlugin;
}

/** The shell's plug-ins, or an empty set outside the shell (or when reading them throws). */
export function mobilePlugins(): MobileShellPlugins {
  try {
    const bridge = (window as unknown as { mobileBridge?: { Plugins?: MobileShellPlugins } })
      .mobileBridge;
    return bridge?.Plugins ?? {};
  } catch {
    return {};
  }
}

export const QR_ALBUM = '万特利';

/** The Android major version from the user agent; 99 when there is none, so modern rules apply. */
export function androidMajorVersion(userAgent: string): number {
  const match = /Android\s+(\d+)/i.exec(userAgent);
  return match ? Number(match[1]) : 99;
}

export function hasPhotoSaving(plugins: MobileShellPlugins): boolean {
  return typeof plugins.PhotoSaver?.saveImage === 'function' || hasMedia(plugins);
}

function hasMedia(plugins: MobileShellPlugins): boolean {
  return typeof plugins.Media?.savePhoto === 'function';
}

async function albumIdentifier(media: MediaPlugin, album: string): Promise<string | undefined> {
  try {
    await media.createAlbum({ name: album });
  } catch {
    // Usually it exists already; if it truly cannot be made, saving below says so.
  }
  if (typeof media.getAlbumsPath === 'function') {
    try {
      const { path } = await media.getAlbumsPath();
      if (path) return `${path}/${album}`;
    } catch {
      // Fall back to finding the album by its name.
    }
  }
  const { albums = [] } = await media.getAlbums();
  return albums.find((entry) => entry.name === album)?.identifier;
}

/**
 * Saves the payment QR into the shop's album. The photo saver comes first; the older media
 * facility is the fallback where there is no photo saver, or on Android 9 and older, whose
 * storage rules the photo saver does not cover. Rejects with the last failure.
 */
export async function saveQrToAlbum(
  plugins: MobileShellPlugins,
  dataUrl: string,
  orderId: string | undefined,
  userAgent: string,
): Promise<void> {
  const fileName = `lumora-pay-${orderId || 'order'}`;
  const saver = plugins.PhotoSaver;
  const hasSaver = typeof saver?.saveImage === 'function';
  let failure: unknown = new Error('no photo saver');
  if (saver && hasSaver) {
    try {
      await saver.saveImage({ dataUrl, fileName, album: QR_ALBUM });
      return;
    } catch (error) {
      failure = error;
    }
  }
  const media = plugins.Media;
  const mediaAllowed = !hasSaver || androidMajorVersion(userAgent) <= 9;
  if (!media || !hasMedia(plugins) || !mediaAllowed) throw failure;
  const identifier = await albumIdentifier(media, QR_ALBUM);
  await media.savePhoto({ path: dataUrl, albumIdentifier: identifier, fileName });
}

/** A short reason for the failure toast: the first 80 characters of the error's message. */
export function failureDetail(error: unknown): string {
  const message =
    error instanceof Error ? error.message : typeof error === 'string' ? error : undefined;
  return message ? message.slice(0, 80) : '';
}

/** A short buzz: the shell's haptics when present, else the web view's own vibration. */
export function vibrate(plugins: MobileShellPlugins, ms: number): void {
  try {
    if (typeof plugins.Haptics?.vibrate === 'function') {
      Promise.resolve(plugins.Haptics.vibrate({ duration: ms })).catch(() => {});
    } else {
      navigator.vibrate?.(ms);
    }
  } catch {
    // A phone that cannot buzz still saves.
  }
}

export const WECHAT_APP_ADDRESS = 'weixin://';

/**
 * Opens the WeChat app. Through the shell's launcher the answer tells whether it opened; without
 * one the page itself goes to WeChat's address and the system takes over.
 */
export async function openWeChatApp(
  plugins: MobileShellPlugins,
  goTo: (address: string) => void,
): Promise<boolean> {
  const launcher = plugins.AppLauncher;
  if (typeof launcher?.openUrl !== 'function') {
    goTo(WECHAT_APP_ADDRESS);
    return true;
  }
  try {
    const result = await launcher.openUrl({ url: WECHAT_APP_ADDRESS });
    return result?.completed === true;
  } catch {
    return false;
  }
}
