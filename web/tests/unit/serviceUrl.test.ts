import { describe, expect, it, vi } from 'vitest';
import { joinServiceUrl, serviceUrl } from '../../core/rpc/serviceUrl';

// A build whose endpoint sits below a path, so that the plain paths' base is visible.
vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.example/v2/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

describe('serviceUrl', () => {
  it.each([
    ['https://shop.example/rpc', '/api/presence', 'https://shop.example/api/presence'],
    ['https://shop.example/rpc', 'api/presence', 'https://shop.example/api/presence'],
    ['https://shop.example/rpc/', '/api/presence', 'https://shop.example/api/presence'],
    ['https://shop.example/v2/trpc', 'api/app/version', 'https://shop.example/v2/api/app/version'],
    [
      'http://127.0.0.1:8787/rpc',
      '/api/public/runtime-config',
      'http://127.0.0.1:8787/api/public/runtime-config',
    ],
    ['https://shop.example', '/api/presence', 'https://shop.example/api/presence'],
    ['/rpc', '/api/presence', '/api/presence'],
    ['https://shop.example/rpc', 'https://cdn.example/a.png', 'https://cdn.example/a.png'],
    ['https://shop.example/rpc', 'http://127.0.0.1:9/x?y=1', 'http://127.0.0.1:9/x?y=1'],
  ])('%s + %s → %s', (rpcUrl, path, expected) => {
    expect(joinServiceUrl(rpcUrl, path)).toBe(expected);
  });

  it('uses the configured RPC endpoint', () => {
    expect(serviceUrl('api/presence')).toBe('https://shop.example/v2/api/presence');
    expect(serviceUrl('/api/app/version')).toBe('https://shop.example/v2/api/app/version');
  });
});
