import { config } from '../config';

const ABSOLUTE = /^https?:\/\//i;

// The plain JSON paths live beside the RPC mount: the endpoint's last path segment names the
// mount, so its parent is the base for /api/... requests.
export function plainBase(rpcUrl: string): string {
  const trimmed = rpcUrl.replace(/\/+$/, '');
  const cut = trimmed.lastIndexOf('/');
  if (cut < 0) return '';
  // An origin alone ("https://host") has no path segment to drop.
  if (trimmed.slice(0, cut + 1).endsWith('//')) return trimmed;
  return trimmed.slice(0, cut);
}

export function joinServiceUrl(rpcUrl: string, path: string): string {
  if (ABSOLUTE.test(path)) return path;
  return plainBase(rpcUrl) + (path.startsWith('/') ? path : `/${path}`);
}

export function serviceUrl(path: string): string {
  return joinServiceUrl(config.rpcUrl, path);
}
