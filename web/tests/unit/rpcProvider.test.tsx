import { render, screen } from '@testing-library/react';
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { describe, expect, it, vi } from 'vitest';
import { batchingLink } from '../../core/rpc/batchingLink';
import { createRpcClient } from '../../core/rpc/client';
import { RpcClientError } from '../../core/rpc/errors';
import { rpc } from '../../core/rpc/hooks';
import { RpcProvider, sealedTransformerFor } from '../../core/rpc/RpcProvider';
import { SealedTransformer } from '../../core/rpc/transformer';
import { json, scriptedFetch } from './rpcFakes';

const build = vi.hoisted(() => ({
  rpcUrl: 'https://shop.example/rpc/',
  sealKey: '0f'.repeat(32),
  geocodeUrl: '',
  emojiBase: '',
}));
vi.mock('../../core/config', () => ({ config: build }));

const sealing = new SealedTransformer(build.sealKey);

function Balance() {
  const me = rpc.account.me.useQuery({ sessionToken: 'tok' });
  return <p>{me.data ? `balance ${me.data.balance}` : 'loading'}</p>;
}

describe('RpcProvider', () => {
  it('sends storefront calls sealed with the build key to the build endpoint, without extra headers', async () => {
    const seen: Array<{ url: string; init: RequestInit; input: unknown }> = [];
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit) => {
        const sealed = JSON.parse(new URL(url).searchParams.get('input')!) as Record<
          string,
          string
        >;
        seen.push({ url, init, input: sealing.deserialize(sealed['0']) });
        const me = { email: 'a@b.cn', balance: 12.5, emailVerified: true, hasPassword: false };
        return json([{ result: { type: 'data', data: sealing.serialize(me) } }]);
      }),
    );

    render(
      <RpcProvider>
        <Balance />
      </RpcProvider>,
    );
    expect(await screen.findByText('balance 12.5')).toBeTruthy();
    expect(seen).toHaveLength(1);
    expect(seen[0].url.startsWith('https://shop.example/rpc/account.me?batch=1&input=')).toBe(true);
    expect(seen[0].input).toEqual({ sessionToken: 'tok' });
    expect(seen[0].init.headers).toEqual({ 'content-type': 'application/json' });
  });

  it('keeps one cache with the storefront defaults for the page life', () => {
    const seen: QueryClient[] = [];
    function Probe() {
      seen.push(useQueryClient());
      return null;
    }
    const { rerender } = render(
      <RpcProvider>
        <Probe />
      </RpcProvider>,
    );
    rerender(
      <RpcProvider>
        <Probe />
      </RpcProvider>,
    );
    expect(seen.length).toBeGreaterThan(1);
    expect(new Set(seen).size).toBe(1);
    const defaults = seen[0].getDefaultOptions().queries;
    expect(defaults?.staleTime).toBe(30_000);
    expect(defaults?.refetchOnWindowFocus).toBe(false);
  });
});

describe('sealedTransformerFor', () => {
  it('lets a build without a valid key start, and fails its calls instead', async () => {
    const transformer = sealedTransformerFor('');
    const { fetch } = scriptedFetch();
    const client = createRpcClient({
      link: batchingLink({ url: build.rpcUrl, transformer, fetch }),
    });
    const error = await client.query('account.me', { sessionToken: 'tok' }).catch((e) => e);
    expect(error).toBeInstanceOf(RpcClientError);
    expect(fetch).not.toHaveBeenCalled();
  });

  it('seals exactly like the transformer for that key', () => {
    const lazy = sealedTransformerFor(build.sealKey);
    const value = { when: new Date(0), list: new Set([1, 2]) };
    expect(sealing.deserialize(lazy.serialize(value))).toEqual(value);
    expect(lazy.deserialize(sealing.serialize(value))).toEqual(value);
  });
});
