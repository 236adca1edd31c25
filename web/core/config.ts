// Build-time settings, compiled in by the bundler from the LUMORA_* variables of the build.
// Every other module reads them from here, never from the bundler's globals directly.

interface BuildSettings {
  rpcUrl: string;
  sealKey: string;
  geocodeUrl: string;
  emojiBase: string;
}

declare const __LUMORA_SETTINGS__: BuildSettings;

const built: BuildSettings =
  typeof __LUMORA_SETTINGS__ === 'object'
    ? __LUMORA_SETTINGS__
    : { rpcUrl: '', sealKey: '', geocodeUrl: '', emojiBase: '' };

export const config: Readonly<BuildSettings> = Object.freeze({
  // Without a configured endpoint the page talks to the origin that served it, which is how the
  // stand-in service runs when it serves the built page itself.
  rpcUrl: built.rpcUrl || '/rpc',
  sealKey: built.sealKey,
  geocodeUrl: built.geocodeUrl,
  emojiBase: built.emojiBase,
});
