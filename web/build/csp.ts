// The boot document's Content Security Policy, written into the built index.html as its first
// <meta> after the charset. Every script the page runs is a file of its own origin or the one
// inline head script, allowed by the hash of its exact text, so markup that ever slips into the
// page cannot become script. The policy is added at build time only: the dev server injects
// inline scripts of its own (the hot-reload preamble) that no fixed hash could allow.

import { createHash } from 'node:crypto';
import type { Plugin } from 'vite';

/** The build settings that name other origins the page talks to (empty: the page's own). */
export interface PolicySettings {
  rpcUrl: string;
  geocodeUrl: string;
  emojiBase: string;
}

/** Which variable each setting came from, so a failed build names what to fix. */
const SETTING_NAMES: Record<keyof PolicySettings, string> = {
  rpcUrl: 'LUMORA_RPC_URL',
  geocodeUrl: 'LUMORA_GEOCODE_URL',
  emojiBase: 'LUMORA_EMOJI_BASE',
};

// What a policy can name as a host: dotted labels and an optional port. Anything else (an IPv6
// literal, or a character such as ';' that the URL parser lets through but that would end the
// directive) cannot be written into the policy faithfully, so the build refuses it.
const POLICY_ORIGIN = /^https?:\/\/[a-z0-9-]+(\.[a-z0-9-]+)*(:\d+)?$/;

/**
 * The origin a setting points at, or null when it means the page's own origin (empty, or a path
 * such as "/rpc"). Throws on anything that is not an http(s) address with a plain host.
 */
export function settingOrigin(name: string, value: string): string | null {
  const text = value.trim();
  if (text === '' || (text.startsWith('/') && !text.startsWith('//'))) return null;
  let url: URL | null = null;
  try {
    url = new URL(text);
  } catch {
    // Reported below with the rest.
  }
  if (url && (url.protocol === 'http:' || url.protocol === 'https:')) {
    if (POLICY_ORIGIN.test(url.origin)) return url.origin;
  }
  throw new Error(
    `${name}="${value}" is neither an http(s) address with a plain host name nor a path on ` +
      `the page's own origin; the page's Content Security Policy cannot allow it`,
  );
}

// Inline scripts are hashed over the text the browser sees, and its parser turns every CR LF and
// lone CR into LF before a script's text exists.
const INLINE_SCRIPT = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
const HAS_SRC = /(^|\s)src\s*=/i;

/** The 'sha256-…' sources of every inline script in the document, in document order. */
export function inlineScriptHashes(html: string): string[] {
  const hashes: string[] = [];
  for (const [, attributes, text] of html.matchAll(INLINE_SCRIPT)) {
    if (HAS_SRC.test(attributes)) continue;
    const digest = createHash('sha256')
      .update(text.replace(/\r\n?/g, '\n'), 'utf8')
      .digest('base64');
    hashes.push(`'sha256-${digest}'`);
  }
  return hashes;
}

function unique(sources: (string | null)[]): string[] {
  return [...new Set(sources.filter((s): s is string => s !== null))];
}

/**
 * The policy for these settings and these inline script hashes. 'self' is the origin that served
 * the page: lumora://app in the desktop host, http://127.0.0.1:PORT when the stand-in service
 * serves it to a plain browser.
 */
export function contentSecurityPolicy(settings: PolicySettings, scriptHashes: string[]): string {
  const origin = (field: keyof PolicySettings) =>
    settingOrigin(SETTING_NAMES[field], settings[field]);
  // The RPC endpoint's origin is the service's: the plain /api/ paths and the payment QR
  // pictures it hands out live there too.
  const service = origin('rpcUrl');
  const directives: [string, string[]][] = [
    ['default-src', ["'self'"]],
    ['script-src', ["'self'", ...scriptHashes]],
    // Inline styles stay allowed: style cannot run script, and the theme switch and the UI
    // libraries insert <style> elements whose text is only known at run time.
    ['style-src', ["'self'", "'unsafe-inline'"]],
    // The locally drawn QR codes are data: addresses; pictures in product descriptions may sit
    // on any https host; the service's own QR picture and emoji may sit on plain http on
    // loopback during development.
    ['img-src', unique(["'self'", 'data:', 'https:', service, origin('emojiBase')])],
    ['connect-src', unique(["'self'", service, origin('geocodeUrl')])],
    // Kinds of resource the page never loads are refused outright rather than left to
    // default-src, so a new need shows up as a violation and a decision here.
    ['font-src', ["'none'"]],
    ['media-src', ["'none'"]],
    ['object-src', ["'none'"]],
    ['frame-src', ["'none'"]],
    ['worker-src', ["'none'"]],
    ['base-uri', ["'none'"]],
    // Forms submit through script; a form that posted by itself would be a fault.
    ['form-action', ["'none'"]],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}

const HEAD_START = /<head\b[^>]*>(\s*<meta\s+charset\s*=[^>]*>)?/i;

/**
 * Writes the policy into the document: right after the charset declaration (which has to stay
 * within the first bytes of the file) and so before any script, stylesheet or preload.
 */
export function withPolicy(html: string, settings: PolicySettings): string {
  const head = HEAD_START.exec(html);
  if (!head) throw new Error('index.html has no <head> to carry the Content Security Policy');
  const policy = contentSecurityPolicy(settings, inlineScriptHashes(html));
  const at = head.index + head[0].length;
  const indent = /\n([ \t]*)<meta/.exec(head[0])?.[1] ?? '';
  const meta = `\n${indent}<meta http-equiv="Content-Security-Policy" content="${policy}" />`;
  return html.slice(0, at) + meta + html.slice(at);
}

export function contentSecurityPolicyPlugin(settings: PolicySettings): Plugin {
  return {
    name: 'lumora:content-security-policy',
    apply: 'build',
    buildStart() {
      // Fail before bundling, naming the setting, rather than after a minute of work.
      contentSecurityPolicy(settings, []);
    },
    transformIndexHtml: {
      // After every other transform, so the hashes are over the script text that ships.
      order: 'post',
      handler: (html) => withPolicy(html, settings),
    },
  };
}
