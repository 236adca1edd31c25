// Puts the window's frame and the home screen's header into the boot document, so that the
// desktop window shows them before the main script has even been fetched. The markup is
// rendered from the page's own components (see app/bootFrame) for every language and title-bar
// style; a small inline script, bundled from app/bootFrame/bootScriptEntry.ts, picks the one
// that fits and hands over to the page once it has drawn its own.

import path from 'node:path';
import react from '@vitejs/plugin-react';
import { build as bundle } from 'esbuild';
import { createServer, type Plugin } from 'vite';
import { MAIN_SCRIPT_META } from '../app/bootFrame/bootFrameIds.ts';

const RENDER_MODULE = '/app/bootFrame/renderBootFrames.tsx';
const SCRIPT_ENTRY = 'app/bootFrame/bootScriptEntry.ts';
const BODY_END = /<\/body\s*>/i;
// The entry script as the build writes it into the head.
const ENTRY_SCRIPT = /<script type="module" crossorigin src="([^"]+)"><\/script>/;

async function renderFrames(root: string, define: Record<string, string>) {
  const server = await createServer({
    root,
    configFile: false,
    logLevel: 'error',
    appType: 'custom',
    define,
    plugins: [react()],
    server: { middlewareMode: true, hmr: false, ws: false },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  try {
    const module = await server.ssrLoadModule(RENDER_MODULE);
    return (module.renderBootFrames as () => Record<string, string>)();
  } finally {
    await server.close();
  }
}

async function bootScript(root: string): Promise<string> {
  const result = await bundle({
    entryPoints: [path.join(root, SCRIPT_ENTRY)],
    bundle: true,
    write: false,
    format: 'iife',
    minify: true,
    target: 'es2019',
    logLevel: 'silent',
  });
  const code = result.outputFiles[0].text.trim();
  // The script is written into the document as is; its text must not be able to end it.
  if (/<\/script|<!--/i.test(code)) throw new Error('the boot script holds "</script" or "<!--"');
  return code;
}

/** The templates and the script, as they go right before </body>. */
export function bootFrameMarkup(frames: Record<string, string>, script: string): string {
  const templates = Object.entries(frames).map(
    ([id, markup]) => `<template id="${id}">${markup}</template>`,
  );
  return `${templates.join('\n')}\n<script>${script}</script>\n`;
}

export function bootFramePlugin(define: Record<string, string>): Plugin {
  let root = '';
  let markup = '';
  return {
    name: 'lumora:boot-frame',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    async buildStart() {
      const [frames, script] = await Promise.all([renderFrames(root, define), bootScript(root)]);
      markup = bootFrameMarkup(frames, script);
    },
    transformIndexHtml: {
      // After the build has written the entry script in, and before the policy hashes the
      // inline scripts.
      order: 'post',
      handler(html) {
        if (!BODY_END.test(html)) throw new Error('index.html has no </body> for the boot frame');
        const entry = ENTRY_SCRIPT.exec(html);
        if (!entry) throw new Error('index.html has no entry script for the boot script to start');
        // Named only, not preloaded: a preloaded module is compiled as soon as it arrives, which
        // would hold up the frame's first picture just as running it would.
        const named = `<meta name="${MAIN_SCRIPT_META}" content="${entry[1]}">`;
        return html.replace(entry[0], named).replace(BODY_END, (end) => markup + end);
      },
    },
  };
}
