// A small W3C WebDriver client for WebKitWebDriver, enough to drive the real
// host window: sessions, scripts, navigation and window geometry.
import { execFileSync, spawn } from 'node:child_process';
import net from 'node:net';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export async function waitFor(check, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      last = await check();
      if (last) return last;
    } catch (err) {
      last = err;
    }
    await new Promise((r) => setTimeout(r, interval));
  }
  throw new Error(`timed out waiting for ${what}: ${last instanceof Error ? last.message : last}`);
}

export class Driver {
  static async start() {
    const port = await freePort();
    const proc = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    proc.stderr.on('data', (d) => (stderr += d));
    const driver = new Driver(`http://127.0.0.1:${port}`, proc);
    await waitFor(async () => (await fetch(`${driver.base}/status`)).ok, { what: 'WebKitWebDriver' }).catch(
      (err) => {
        proc.kill();
        throw new Error(`${err.message}\n${stderr}`);
      },
    );
    return driver;
  }

  constructor(base, proc) {
    this.base = base;
    this.proc = proc;
    this.session = null;
  }

  async request(method, path, body, { timeout } = {}) {
    const res = await fetch(`${this.base}${path}`, {
      method,
      headers: body ? { 'content-type': 'application/json' } : undefined,
      body: body ? JSON.stringify(body) : undefined,
      signal: timeout ? AbortSignal.timeout(timeout) : undefined,
    });
    const json = await res.json();
    if (!res.ok) {
      const v = json.value || {};
      throw new Error(`${method} ${path}: ${v.error}: ${v.message}`);
    }
    return json.value;
  }

  async newSession(binary, args, options) {
    const value = await this.request(
      'POST',
      '/session',
      { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } } },
      options,
    );
    this.session = value.sessionId;
    return value;
  }

  s(path) {
    return `/session/${this.session}${path}`;
  }

  execute(script, args = []) {
    return this.request('POST', this.s('/execute/sync'), { script, args });
  }

  // The script's last argument is the callback that finishes it.
  executeAsync(script, args = []) {
    return this.request('POST', this.s('/execute/async'), { script, args });
  }

  url() {
    return this.request('GET', this.s('/url'));
  }

  navigate(url) {
    return this.request('POST', this.s('/url'), { url });
  }

  // A real click, with pointer events, on the first element the selector finds, once it is there.
  async click(css) {
    const found = await waitFor(
      () => this.request('POST', this.s('/element'), { using: 'css selector', value: css }),
      { what: css },
    );
    const id = Object.values(found)[0];
    return this.request('POST', this.s(`/element/${id}/click`), {});
  }

  // Presses the keys together, in order, and lets them go in reverse (WebDriver key values).
  pressKeys(keys) {
    const down = keys.map((value) => ({ type: 'keyDown', value }));
    const up = [...keys].reverse().map((value) => ({ type: 'keyUp', value }));
    return this.request('POST', this.s('/actions'), {
      actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }],
    });
  }

  windowRect() {
    return this.request('GET', this.s('/window/rect'));
  }

  windowHandles() {
    return this.request('GET', this.s('/window/handles'));
  }

  waitFor(check, options) {
    return waitFor(check, options);
  }

  async quit() {
    if (this.session) {
      await this.request('DELETE', this.s(''), undefined, { timeout: 5000 }).catch(() => {});
      this.session = null;
    }
    this.proc.kill();
    // The browser the driver started inherits the driver's stderr; a window
    // that outlives the driver would otherwise keep this process waiting.
    this.proc.stderr?.destroy();
  }
}

/** The host in automation mode, handed back once the page shows its first screen. */
export async function openHostWindow(host) {
  const driver = await Driver.start();
  await driver.newSession(host, ['--automation']);
  await driver.waitFor(() => driver.execute('return !!document.querySelector("[data-screen]")'), {
    what: 'the first screen',
  });
  return driver;
}

/** Ends any host started with these arguments that its driver did not close. */
export function closeLeftoverHosts(host, args = ['--automation']) {
  try {
    execFileSync('pkill', ['-x', '-f', [host, ...args].join(' ')]);
  } catch {
    // none left
  }
}
