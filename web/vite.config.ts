import { defineConfig, loadEnv } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { bootFramePlugin } from './build/bootFrame.ts';
import { contentSecurityPolicyPlugin } from './build/csp.ts';

// The four build-time settings are taken from LUMORA_* variables (process environment or an
// untracked .env.local) and compiled in as one constant. Listing them by name keeps any other
// LUMORA_* variable of the build machine out of the bundle.
const SETTINGS = {
  rpcUrl: 'LUMORA_RPC_URL',
  sealKey: 'LUMORA_SEAL_KEY',
  geocodeUrl: 'LUMORA_GEOCODE_URL',
  emojiBase: 'LUMORA_EMOJI_BASE',
} as const;

export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, import.meta.dirname, 'LUMORA_');
  const settings = Object.fromEntries(
    Object.entries(SETTINGS).map(([field, name]) => [field, env[name] ?? '']),
  ) as Record<keyof typeof SETTINGS, string>;
  const define = { __LUMORA_SETTINGS__: JSON.stringify(settings) };
  return {
    root: import.meta.dirname,
    base: '/',
    // Only the settings above reach the page; nothing else is exposed through import.meta.env.
    envPrefix: 'LUMORA_PUBLIC_',
    define,
    plugins: [
      react(),
      tailwindcss(),
      bootFramePlugin(define),
      contentSecurityPolicyPlugin(settings),
    ],
    build: {
      outDir: 'dist',
      emptyOutDir: true,
      assetsDir: 'assets',
    },
  };
});
