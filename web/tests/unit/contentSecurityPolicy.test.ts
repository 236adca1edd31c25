import { createHash } from 'node:crypto';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { resolveConfig, type Plugin } from 'vite';
import { describe, expect, it } from 'vitest';
import indexHtml from '../../index.html?raw';
import {
  contentSecurityPolicy,
  settingOrigin,
  withPolicy,
  type PolicySettings,
} from '../../build/csp';

const WEB_ROOT = path.resolve(import.meta.dirname, '../..');
const NO_SETTINGS: PolicySettings = { rpcUrl: '', geocodeUrl: '', emojiBase: '' };
const PLUGIN_NAME = 'lumora:content-security-policy';

/** The hash source a browser compares an inline script's text against. */
function sha256Source(text: string): string {
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

/** The policy's directives by name, read back from a built document as a browser would. */
function policyOf(html: string): Map<string, string[]> {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const metas = doc.querySelectorAll('meta[http-equiv="Content-Security-Policy"]');
  expect(metas).toHaveLength(1);
  const content = metas[0].getAttribute('content') ?? '';
  return new Map(
    content.split(';').map((directive) => {
      const [name, ...sources] = directive.trim().split(/\s+/);
      return [name, sources] as const;
    }),
  );
}

function inlineScriptTexts(html: string): string[] {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  return [...doc.querySelectorAll('script:not([src])')].map((s) => s.textContent ?? '');
}

const HASH = "'sha256-AAAA'";

describe('the policy for a set of build settings', () => {
  it.each<[string, PolicySettings, string[], string]>([
    [
      'no settings: everything on the serving origin',
      NO_SETTINGS,
      [HASH],
      "default-src 'self'; script-src 'self' 'sha256-AAAA'; style-src 'self' 'unsafe-inline'; " +
        "img-src 'self' data: https:; connect-src 'self'; font-src 'none'; media-src 'none'; " +
        "object-src 'none'; frame-src 'none'; worker-src 'none'; base-uri 'none'; " +
        "form-action 'none'",
    ],
    [
      'the development settings: one service on loopback, named once',
      {
        rpcUrl: 'http://127.0.0.1:8787/rpc',
        geocodeUrl: 'http://127.0.0.1:8787/data/reverse-geocode-client',
        emojiBase: 'http://127.0.0.1:8787/emoji/',
      },
      [HASH],
      "default-src 'self'; script-src 'self' 'sha256-AAAA'; style-src 'self' 'unsafe-inline'; " +
        "img-src 'self' data: https: http://127.0.0.1:8787; connect-src 'self' " +
        "http://127.0.0.1:8787; font-src 'none'; media-src 'none'; object-src 'none'; " +
        "frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'",
    ],
    [
      'three hosts: the geocoder is fetched, emoji are only pictures',
      {
        rpcUrl: 'https://shop.example/v2/rpc',
        geocodeUrl: 'https://geo.example:8443/data/reverse-geocode-client',
        emojiBase: 'https://cdn.example/emoji/',
      },
      [HASH, "'sha256-BBBB'"],
      "default-src 'self'; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'; " +
        "style-src 'self' 'unsafe-inline'; img-src 'self' data: https: https://shop.example " +
        "https://cdn.example; connect-src 'self' https://shop.example https://geo.example:8443; " +
        "font-src 'none'; media-src 'none'; object-src 'none'; frame-src 'none'; " +
        "worker-src 'none'; base-uri 'none'; form-action 'none'",
    ],
    [
      'paths mean the serving origin; origins are written the way browsers compare them',
      {
        rpcUrl: '/rpc',
        geocodeUrl: 'HTTPS://Geo.Example:443/data/',
        emojiBase: '  http://127.0.0.1:9000/emoji/  ',
      },
      [],
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; " +
        "img-src 'self' data: https: http://127.0.0.1:9000; connect-src 'self' " +
        "https://geo.example; font-src 'none'; media-src 'none'; object-src 'none'; " +
        "frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'",
    ],
  ])('%s', (_name, settings, hashes, expected) => {
    expect(contentSecurityPolicy(settings, hashes)).toBe(expected);
  });

  it.each<[keyof PolicySettings, string, string]>([
    ['rpcUrl', 'ftp://files.example/rpc', 'LUMORA_RPC_URL'],
    ['rpcUrl', 'lumora://app/rpc', 'LUMORA_RPC_URL'],
    ['rpcUrl', 'shop.example/rpc', 'LUMORA_RPC_URL'],
    ['rpcUrl', 'http://[::1]:8787/rpc', 'LUMORA_RPC_URL'],
    ['geocodeUrl', 'javascript:alert(1)', 'LUMORA_GEOCODE_URL'],
    // The URL parser keeps ';' in a host; written out it would end the directive.
    ['geocodeUrl', 'https://geo.example;script-src/x', 'LUMORA_GEOCODE_URL'],
    ['emojiBase', '//cdn.example/emoji/', 'LUMORA_EMOJI_BASE'],
    ['emojiBase', 'http://cdn example/emoji/', 'LUMORA_EMOJI_BASE'],
  ])('refuses %s = %j, naming the variable', (field, value, variable) => {
    const settings = { ...NO_SETTINGS, [field]: value };
    expect(() => contentSecurityPolicy(settings, [])).toThrow(`${variable}="${value}"`);
  });

  it.each([
    ['', null],
    ['/rpc', null],
    ['https://shop.example', 'https://shop.example'],
    ['http://localhost:8787/rpc?x=1#y', 'http://localhost:8787'],
    ['https://用户.example/rpc', 'https://xn--zouo53b.example'],
  ])('the origin of %j is %j', (value, origin) => {
    expect(settingOrigin('LUMORA_RPC_URL', value)).toBe(origin);
  });
});

describe('the policy in the boot document', () => {
  async function pluginFor(command: 'build' | 'serve'): Promise<Plugin | undefined> {
    const config = await resolveConfig(
      { root: WEB_ROOT, configFile: path.join(WEB_ROOT, 'vite.config.ts'), logLevel: 'silent' },
      command,
      command === 'build' ? 'production' : 'development',
    );
    return config.plugins.find((p) => p.name === PLUGIN_NAME);
  }

  /** index.html as the build's last HTML transform leaves it. */
  async function built(html: string): Promise<string> {
    const hook = (await pluginFor('build'))?.transformIndexHtml;
    expect(hook).toBeTypeOf('object');
    const { order, handler } = hook as Exclude<typeof hook, undefined | ((...a: never) => unknown)>;
    expect(order).toBe('post');
    const out = await (handler as (html: string) => string | Promise<string>)(html);
    expect(out).toBeTypeOf('string');
    return out as string;
  }

  it('is added by the build only, so the dev server keeps its inline preamble', async () => {
    expect(await pluginFor('build')).toBeDefined();
    expect(await pluginFor('serve')).toBeUndefined();
  });

  it('allows the head script by the hash of its text, and no other inline script', async () => {
    const html = await built(indexHtml);
    const scripts = inlineScriptTexts(html);
    expect(scripts).toHaveLength(1);
    expect(scripts[0]).toContain('lumora:theme');
    expect(policyOf(html).get('script-src')).toEqual(["'self'", sha256Source(scripts[0])]);
  });

  it('follows an edit of the head script', async () => {
    const edited = indexHtml.replace('(function () {', '(function () {\n        var edited = 1;');
    expect(edited).not.toBe(indexHtml);
    const before = policyOf(await built(indexHtml)).get('script-src');
    const after = policyOf(await built(edited)).get('script-src');
    expect(after).not.toEqual(before);
    expect(after).toEqual(["'self'", sha256Source(inlineScriptTexts(edited)[0])]);
  });

  it('comes before every script, stylesheet and preload, right after the charset', async () => {
    const doc = new DOMParser().parseFromString(await built(indexHtml), 'text/html');
    const [charset, meta] = doc.head.children;
    expect(charset.getAttribute('charset')).toBe('UTF-8');
    expect(meta.getAttribute('http-equiv')).toBe('Content-Security-Policy');
    for (const loader of doc.querySelectorAll('script, link')) {
      expect(meta.compareDocumentPosition(loader) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    }
  });

  it.each<[string, string, string[]]>([
    ['a script with a source is allowed by origin, not hash', '<script src="/a.js"></script>', []],
    [
      'a data attribute is not a source',
      '<script data-src="x">go()</script><script type="module" src="/b.js"></script>',
      ['go()'],
    ],
    // The HTML parser hands the script LF line ends whatever the file has.
    ['CR LF line ends', '<script>\r\n  a();\r\n  b();\r\n</script>', ['\n  a();\n  b();\n']],
    ['two inline scripts', '<script>one()</script><script >two()</script>', ['one()', 'two()']],
  ])('hashes inline scripts: %s', (_name, scripts, browserTexts) => {
    const html = `<!doctype html><html><head><meta charset="UTF-8">${scripts}</head></html>`;
    expect(policyOf(withPolicy(html, NO_SETTINGS)).get('script-src')).toEqual([
      "'self'",
      ...browserTexts.map(sha256Source),
    ]);
  });

  it('names the brand icon, a file the page serves itself and the policy lets it load', async () => {
    const doc = new DOMParser().parseFromString(await built(indexHtml), 'text/html');
    const icons = [...doc.querySelectorAll('link[rel~="icon"]')].map((link) => [
      link.getAttribute('href') ?? '',
      link.getAttribute('type'),
    ]);
    expect(icons).toEqual([
      ['/icon.svg', 'image/svg+xml'],
      ['/lumora.png', 'image/png'],
    ]);
    for (const [href] of icons) {
      expect(existsSync(path.join(WEB_ROOT, 'public', href ?? ''))).toBe(true);
    }
    expect(policyOf(doc.documentElement.outerHTML).get('img-src')).toContain("'self'");
  });

  it('refuses a document without a head', () => {
    expect(() => withPolicy('<p>no head</p>', NO_SETTINGS)).toThrow(/<head>/);
  });
});
