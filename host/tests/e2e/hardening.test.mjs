// What a hostile page script can and cannot do to the real host: calls that cannot be read
// are answered and leave the window running, nothing is handed to the system without the
// user's click, the bridge's secret stays hidden, host answers and events cannot be forged,
// no inspector listens unless the window is driven, and injected inline script never runs.
// The system's handler for web and mail addresses is a recording script (private XDG folders).
import { execFileSync, spawn } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { closeLeftoverHosts, openHostWindow, waitFor } from './webdriver.mjs';

const HOST = process.env.LUMORA_HOST;

/** Makes a recording script the default handler of http, https and mailto addresses. */
function installRecordingLauncher() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-launcher-'));
  const log = path.join(dir, 'launched.log');
  const script = path.join(dir, 'record.sh');
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${log}'\n`, { mode: 0o755 });
  const data = process.env.XDG_DATA_HOME ?? path.join(os.homedir(), '.local/share');
  const config = process.env.XDG_CONFIG_HOME ?? path.join(os.homedir(), '.config');
  fs.mkdirSync(path.join(data, 'applications'), { recursive: true });
  fs.mkdirSync(config, { recursive: true });
  const desktop = path.join(data, 'applications', 'lumora-test-browser.desktop');
  fs.writeFileSync(
    desktop,
    '[Desktop Entry]\nType=Application\nName=Recording browser\n' +
      `Exec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n`,
  );
  const mimeapps = path.join(config, 'mimeapps.list');
  fs.writeFileSync(
    mimeapps,
    '[Default Applications]\n' +
      ['http', 'https', 'mailto']
        .map((s) => `x-scheme-handler/${s}=lumora-test-browser.desktop\n`)
        .join(''),
  );
  return {
    launched: () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean) : []),
    remove() {
      fs.rmSync(dir, { recursive: true, force: true });
      fs.rmSync(desktop, { force: true });
      fs.rmSync(mimeapps, { force: true });
    },
  };
}

/** Settles a list of page calls: [kind, value] for each, with kind 'ok' or 'err'. */
async function settleInPage(driver, body) {
  return driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     const settle = (p) => Promise.resolve(p).then((v) => ['ok', v], (e) => ['err', String(e)]);
     ${body}`,
  );
}

describe('lumora-desktop against a hostile page', () => {
  let driver;
  let launcher;

  before(async () => {
    assert.ok(HOST && fs.existsSync(HOST), 'LUMORA_HOST must name the built host');
    launcher = installRecordingLauncher();
    driver = await openHostWindow(HOST);
  });

  after(async () => {
    await driver?.quit();
    closeLeftoverHosts(HOST);
    launcher?.remove();
  });

  it('answers every call it cannot read, and keeps running', async () => {
    const results = await settleInPage(
      driver,
      `const cyclic = {}; cyclic.self = cyclic;
       let deep = []; for (let i = 0; i < 200; i++) deep = [deep];
       const raw = window.webkit.messageHandlers.lumoraBridge;
       Promise.all([
         settle(hostBridge.event.emit(42, 'x')),
         settle(hostInternals.invoke('event:emit', { event: 42, payload: 'x' })),
         settle(hostInternals.invoke('event:emit_to', { target: 'main', event: ['x'] })),
         settle(hostInternals.invoke('app:version', cyclic)),
         settle(hostInternals.invoke('event:emit', { event: '\\ud800' })),
         settle(hostInternals.invoke('app:version', { deep })),
         settle(hostInternals.invoke('app:version', { big: 'x'.repeat(32 * 1024 * 1024) })),
         settle(raw.postMessage({ id: 1, operation: 'window:close', args: {} })),
         settle(raw.postMessage('{"operation":"window:close","token":"forged"}')),
       ]).then(done);`,
    );
    const [numberName, numberNameRaw, listName, cyclic, surrogate, deep, big, object, forged] =
      results;
    assert.deepEqual(numberName, ['err', '事件名称无效']);
    assert.deepEqual(numberNameRaw, ['err', '缺少事件名称']);
    assert.deepEqual(listName, ['err', '缺少事件名称']);
    assert.equal(cyclic[0], 'err');
    assert.match(cyclic[1], /^调用参数无法发送/);
    assert.deepEqual(surrogate, ['err', '调用格式错误']);
    assert.deepEqual(deep, ['err', '调用格式错误']);
    assert.deepEqual(big, ['err', '调用参数过大']);
    // Posted past the bridge, a call still gets its answer: a refusal.
    assert.deepEqual(object, ['ok', { ok: false, error: '调用格式错误' }]);
    assert.deepEqual(forged, ['ok', { ok: false, error: '调用被拒绝:来源不是应用页面' }]);
    assert.deepEqual(
      await settleInPage(driver, `settle(hostBridge.app.getVersion()).then(done);`),
      ['ok', '1.7.4'],
    );
  });

  it('hands nothing to the system without a click, and a clicked link once', async () => {
    await driver.execute(
      `const add = (html) => document.body.insertAdjacentHTML('beforeend', html);
       add('<iframe src="https://example.com/framed"></iframe>');
       add('<iframe name="target-frame" src="mailto:someone@example.com?attach=/home/user/.ssh/id_rsa"></iframe>');
       add('<object data="https://example.com/object"></object>');
       add('<form id="aimed" target="target-frame" action="https://example.com/form"></form>');
       document.getElementById('aimed').submit();
       const refresh = document.createElement('meta');
       refresh.httpEquiv = 'refresh';
       refresh.content = '0;url=https://example.com/refresh';
       document.head.appendChild(refresh);
       window.open('https://example.com/popup');
       const link = (id, href, top) =>
         add('<a id="' + id + '" href="' + href + '" style="position:fixed;left:400px;top:' + top +
             'px;z-index:2147483647;background:#fff;padding:8px">' + id + '</a>');
       link('clicked-web', 'https://example.com/clicked', 300);
       link('clicked-mail', 'mailto:help@example.com?attach=/etc/passwd', 360);
       return null;`,
    );
    // Policy decisions are taken in the order they were asked for, so once the clicks' launches
    // have arrived, whatever the script started without a click has been decided too.
    await driver.click('#clicked-web');
    await driver.click('#clicked-mail');
    await driver.waitFor(() => launcher.launched().length >= 2, { what: 'the clicked links' });
    assert.deepEqual(launcher.launched(), [
      'https://example.com/clicked',
      'mailto:help@example.com',
    ]);
    assert.match(await driver.url(), /^lumora:\/\/app\//);
  });

  it('keeps its secret from a page that swaps the built-ins, and its answers unforgeable', async () => {
    const seen = await settleInPage(
      driver,
      `(async () => {
       const captured = [];
       const keep = (v) => { captured.push(v); };
       const channel = window.webkit.messageHandlers.lumoraBridge;
       const proto = Object.getPrototypeOf(channel);
       const post = proto.postMessage;
       proto.postMessage = function (m) { keep(m); return post.call(this, m); };
       channel.postMessage = function (m) { keep(m); return post.call(channel, m); };
       const apply = Reflect.apply;
       Reflect.apply = function (f, self, args) { keep(args); return apply(f, self, args); };
       const stringify = JSON.stringify;
       JSON.stringify = function (...args) { keep(args[0]); return Reflect.apply(stringify, JSON, args); };
       Object.prototype.toJSON = function () { keep(this); return this; };
       const then = Promise.prototype.then;
       Promise.prototype.then = function (a, b) { keep(this); return then.call(this, a, b); };
       // The call is posted before getVersion returns, so the built-ins are put back at once:
       // nothing else of the page (or of the driver) ever runs with them swapped.
       let pending;
       try {
         pending = hostBridge.app.getVersion();
       } finally {
         proto.postMessage = post; delete channel.postMessage; Reflect.apply = apply;
         JSON.stringify = stringify; delete Object.prototype.toJSON; Promise.prototype.then = then;
       }
       const version = await pending;
       const shown = captured.map((v) => {
         try { return typeof v === 'string' ? v : JSON.stringify(v); } catch { return String(v); }
       });
       const forged = [typeof hostInternals.settle, typeof hostInternals.dispatch];
       const heard = [];
       await hostBridge.event.listen('update-progress', (e) => heard.push(e.payload));
       await hostBridge.event.listen('page-note', (e) => heard.push(e.payload));
       const fake = await settle(hostBridge.event.emit('update-progress', { downloaded: 1 }));
       const own = await settle(hostBridge.event.emit('page-note', 'hello'));
       const next = await settle(hostInternals.invoke('event:next', {}));
       done({ version, captured: shown.join('\\n'), forged, fake, own, next, heard });
       })();`,
    );
    assert.equal(seen.version, '1.7.4');
    assert.doesNotMatch(seen.captured, /[0-9a-f]{64}/, 'the token went past the page');
    assert.deepEqual(seen.forged, ['undefined', 'undefined']);
    assert.deepEqual(seen.fake, ['err', '页面不能发送宿主事件: update-progress']);
    assert.deepEqual(seen.own, ['ok', null]);
    assert.deepEqual(seen.next, ['err', '调用被拒绝:该操作未获授权']);
    assert.deepEqual(seen.heard, ['hello']);
  });

  it('runs no inline script injected into the page', async () => {
    const outcome = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       document.addEventListener('securitypolicyviolation', (e) =>
         done({ blocked: e.violatedDirective, ran: window.__injectedRan === true }), { once: true });
       const script = document.createElement('script');
       script.textContent = 'window.__injectedRan = true;';
       document.head.appendChild(script);`,
    );
    assert.match(outcome.blocked, /^script-src/);
    assert.equal(outcome.ran, false);
  });
});

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function accepts(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

function windowShown() {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '万特利'], {
      encoding: 'utf8',
    }).trim().length > 0;
  } catch {
    return false;
  }
}

describe('lumora-desktop and the remote inspector', () => {
  for (const [args, listens] of [
    [['--automation'], true],
    [[], false],
  ]) {
    it(`${listens ? 'offers' : 'offers no'} inspector ${args.length ? 'when driven' : 'otherwise'}`, async () => {
      const port = await freePort();
      const host = spawn(HOST, args, {
        env: { ...process.env, WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` },
        stdio: 'ignore',
      });
      try {
        await waitFor(windowShown, { what: 'the window' });
        if (listens) {
          // The control: the variable does open an inspector in a driven run.
          await waitFor(() => accepts(port), { what: 'the inspector' });
        } else {
          // The inspector would be listening by the time the window shows.
          assert.equal(await accepts(port), false);
        }
      } finally {
        host.kill('SIGTERM');
        await new Promise((r) => (host.exitCode !== null ? r() : host.once('exit', r)));
      }
    });
  }
});
