// Shared pieces of the browser tests: the stand-in service on a loopback
// port with a throwaway store, and Debian's Chromium driven by playwright-core.
import { execFileSync, spawn } from 'node:child_process';
import { after, before } from 'node:test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import AxeBuilder from '@axe-core/playwright';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(import.meta.dirname, '../../..');

export function serviceBinary() {
  const bin = process.env.LUMORA_SERVICE ?? path.join(ROOT, 'build/service/lumora-service');
  if (!fs.existsSync(bin)) throw new Error(`no service binary at ${bin} (run ./lumora build)`);
  return bin;
}

/**
 * Starts lumora-service on a free loopback port. Resolves once it listens.
 * options: { webRoot, keyHex, demo, extraArgs }
 */
export async function startService({ webRoot, keyHex, demo = true, extraArgs = [] } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-e2e-'));
  const keyFile = path.join(dir, 'seal.key');
  fs.writeFileSync(keyFile, keyHex, { mode: 0o600 });
  const args = ['--port', '0', '--db', path.join(dir, 'store.db'), '--seal-key-file', keyFile];
  if (demo) args.push('--demo');
  if (webRoot) args.push('--web-root', webRoot);
  args.push(...extraArgs);
  const proc = spawn(serviceBinary(), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`service did not start:\n${log}`)), 15000);
    const onData = (chunk) => {
      log += chunk;
      const m = log.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    proc.stdout.on('data', onData);
    proc.stderr.on('data', onData);
    proc.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`service exited with ${code}:\n${log}`));
    });
  });
  return {
    url,
    log: () => log,
    async stop() {
      proc.kill('SIGTERM');
      await new Promise((r) => (proc.exitCode !== null ? r() : proc.on('exit', r)));
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.LUMORA_CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

export const TEST_KEY = fs
  .readFileSync(path.join(ROOT, 'tests/vectors/test-key.txt'), 'utf8')
  .trim();

/**
 * The product page built for these tests: sealed with the test key and talking to whichever
 * origin serves it, so the stand-in on its random port serves both the page and its calls.
 * `./lumora test` builds it once for all test files (LUMORA_E2E_PAGE); run alone, a test file
 * builds its own copy.
 */
export function testPage() {
  const given = process.env.LUMORA_E2E_PAGE;
  if (given && fs.existsSync(path.join(given, 'index.html'))) return { dir: given, remove() {} };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-page-'));
  buildTestPage(dir);
  return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

export function buildTestPage(outDir) {
  execFileSync(
    'npx',
    ['vite', 'build', '--logLevel', 'warn', '--outDir', outDir, '--emptyOutDir'],
    {
      cwd: path.join(ROOT, 'web'),
      env: {
        ...process.env,
        LUMORA_RPC_URL: '',
        LUMORA_GEOCODE_URL: '',
        LUMORA_EMOJI_BASE: '',
        LUMORA_SEAL_KEY: TEST_KEY,
      },
      stdio: 'inherit',
    },
  );
}

/** The host's user agent and a scripted bridge, so a plain Chromium page takes the desktop form. */
export const HOST_USER_AGENT =
  'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) LumoraApp/1.0 (desktop; macos)';

export const SCRIPTED_HOST_BRIDGE = `
  window.__hostCalls = [];
  const record = (op) => (...args) => { window.__hostCalls.push(op); return Promise.resolve(null); };
  const handle = { minimize: record('minimize'), toggleMaximize: record('toggleMaximize'), close: record('close') };
  window.hostBridge = {
    core: { invoke: (cmd, args) => { window.__hostCalls.push(cmd); return Promise.resolve(null); } },
    event: { listen: () => Promise.resolve(() => {}) },
    app: { getVersion: () => Promise.resolve('1.7.4') },
    window: { getCurrentWindow: () => handle },
    webviewWindow: { getCurrentWebviewWindow: () => handle },
  };
`;

/** Marks today's ordering notice as seen, so the home screen opens without its dialog. */
export const NOTICE_ALREADY_SEEN = `
  try { localStorage.setItem('lumora_announcement_last_shown', new Date().toDateString()); } catch {}
`;

/**
 * What every test window is pinned to, so no verdict follows the machine it runs on: the
 * browser's language and time zone, the system colour scheme (the desktop shell's automatic
 * theme follows it), the window size (the desktop grid pages by it) and ordinary motion.
 */
export const PINNED_WINDOW = {
  locale: 'zh-CN',
  timezoneId: 'Asia/Shanghai',
  colorScheme: 'light',
  reducedMotion: 'no-preference',
  viewport: { width: 1280, height: 800 },
};

/**
 * A browser window of the page with today's notice already seen: the desktop client's (its user
 * agent and a bridge that records calls) or, with `desktop: false`, a plain browser's. `theme`
 * stores a theme choice before the page starts; the automatic one in a plain browser follows
 * the clock.
 */
export async function newWindow(browser, { desktop = true, theme, ...options } = {}) {
  const context = await browser.newContext({
    ...PINNED_WINDOW,
    ...(desktop ? { userAgent: HOST_USER_AGENT } : {}),
    ...options,
  });
  if (desktop) await context.addInitScript(SCRIPTED_HOST_BRIDGE);
  await context.addInitScript(NOTICE_ALREADY_SEEN);
  if (theme) await context.addInitScript((t) => localStorage.setItem('lumora:theme', t), theme);
  return context;
}

/**
 * Waits until what the screen shows has stopped changing: web fonts loaded, no region still
 * loading (a button may stay busy for as long as its work runs, such as a payment being
 * watched), and every animation or transition that ends (entrances, fades, rising letters)
 * finished, on several checks in a row. Endless ones (the ticker, a title's sheen, a spinner)
 * run on; they move things without fading text.
 */
export async function waitForSettledScreen(tab) {
  await tab.evaluate(() => {
    window.__lumoraQuietChecks = 0;
    return document.fonts.ready.then(() => undefined);
  });
  await tab.waitForFunction(
    () => {
      const moving = document
        .getAnimations()
        .some(
          (a) =>
            (a.playState === 'running' || a.pending) &&
            a.effect?.getComputedTiming().endTime !== Infinity,
        );
      const busy =
        moving ||
        document.fonts.status !== 'loaded' ||
        document.querySelector('[aria-busy="true"]:not(button)') !== null;
      window.__lumoraQuietChecks = busy ? 0 : (window.__lumoraQuietChecks ?? 0) + 1;
      return window.__lumoraQuietChecks >= 3;
    },
    undefined,
    { polling: 100 },
  );
}

/**
 * axe on the settled screen: no serious or critical violation. `include` narrows it to one part
 * of the page; `label` names the screen in a failure.
 */
export async function assertAccessible(tab, { include, label = tab.url() } = {}) {
  await waitForSettledScreen(tab);
  let axe = new AxeBuilder({ page: tab });
  if (include) axe = axe.include(include);
  const results = await axe.analyze();
  const bad = results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(
    bad.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
    [],
    `accessibility of ${label}`,
  );
}

/**
 * The built page served by its own stand-in service, and a browser, for the tests of one
 * `describe` block: started before them and stopped after them. `extraArgs` (or a function that
 * gives them once the suite starts) go to the service. The returned object fills in `service`
 * and `browser` when the suite starts.
 */
/** Opens a console panel through the menu (the address keeps no panel over a reload). */
export async function showConsolePanel(tab, menuPath) {
  await tab.locator('[data-screen="admin-console"]').waitFor();
  const nav = tab.getByRole('navigation', { name: '管理菜单' });
  for (const step of menuPath) await nav.getByRole('button', { name: new RegExp(step) }).click();
}

export function shopUnderTest({ extraArgs = [] } = {}) {
  const shop = {
    page: null,
    service: null,
    browser: null,
    /** A window (see `newWindow`) with one tab on the route `hash`, once a screen is drawn. */
    async open(hash = '#/', windowOptions = {}) {
      const context = await newWindow(shop.browser, windowOptions);
      return shop.openIn(context, hash);
    },
    /** A tab of an existing window on the route `hash`, once a screen is drawn. */
    async openIn(context, hash = '#/') {
      const tab = await context.newPage();
      await shop.go(tab, hash);
      await tab.waitForSelector('[data-screen]');
      return tab;
    },
    /**
     * A browser-shell tab on the storefront holding a staff session made by the development
     * path, so that moving it to `#/admin` opens the console signed in.
     */
    async staffTab(windowOptions = {}) {
      const { token, email } = await shop.dev('/api/dev/admin-session', {});
      const tab = await shop.open('#/', { desktop: false, ...windowOptions });
      await tab.evaluate(
        ([t, e]) => {
          localStorage.setItem('lumora:admin:token', t);
          localStorage.setItem('lumora:admin:email', e);
        },
        [token, email],
      );
      return tab;
    },
    /** A signed-in console tab on the panel its menu path names (a group, then an entry). */
    async openConsolePanel(menuPath, windowOptions = {}) {
      const tab = await shop.staffTab(windowOptions);
      await shop.go(tab, '#/admin');
      await showConsolePanel(tab, menuPath);
      return tab;
    },
    /** Moves a tab to the route `hash`. */
    go: (tab, hash) => tab.goto(`${shop.service.url}/index.html${hash}`),
    /** A development path of the service: GET without a body, else a JSON POST; its answer. */
    async dev(pathAndQuery, body) {
      const res = await fetch(
        `${shop.service.url}${pathAndQuery}`,
        body && {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(body),
        },
      );
      const text = await res.text();
      assert.equal(res.status, 200, `${pathAndQuery}: ${text}`);
      return text ? JSON.parse(text) : null;
    },
    /**
     * Signs in on the sign-in form inside `scope` (a tab's main area or a dialog) by a code read
     * from the demo outbox. Other mail (the credentials of a delivered order) may reach the same
     * address: only a newer mail carrying a code counts.
     */
    async signInByCode(scope, email) {
      const mails = async () =>
        (await shop.dev(`/api/dev/mail?to=${encodeURIComponent(email)}`)).mails;
      const [before] = await mails();
      await scope.getByRole('textbox', { name: '邮箱' }).fill(email);
      await scope.getByRole('button', { name: '获取验证码' }).click();
      const codeField = scope.getByRole('textbox', { name: '验证码' });
      await codeField.waitFor();
      let code;
      while (!code) {
        const fresh = (await mails()).filter((m) => m.id !== before?.id);
        code = fresh.map((m) => m.body.match(/\b(\d{6})\b/)?.[1]).find(Boolean);
        if (!code) await new Promise((r) => setTimeout(r, 100));
      }
      await codeField.fill(code);
      await scope.getByRole('button', { name: '登录', exact: true }).click();
    },
    /** axe on each `[hash, ready]` screen of the tab, in the light and the dark theme. */
    async accessibleInBothThemes(tab, screens) {
      for (const theme of ['light', 'dark']) {
        await tab.evaluate((t) => localStorage.setItem('lumora:theme', t), theme);
        for (const [hash, ready] of screens) {
          await shop.go(tab, hash);
          await tab.reload();
          await tab.locator('main').getByText(ready).first().waitFor();
          await assertAccessible(tab, { label: `${hash}, ${theme}` });
        }
      }
    },
  };
  before(async () => {
    shop.page = testPage();
    shop.service = await startService({
      webRoot: shop.page.dir,
      keyHex: TEST_KEY,
      extraArgs: typeof extraArgs === 'function' ? extraArgs() : extraArgs,
    });
    shop.browser = await launchBrowser();
  });
  after(async () => {
    await shop.browser?.close();
    await shop.service?.stop();
    shop.page?.remove();
  });
  return shop;
}
