import { configure } from '@testing-library/react';
import { vi } from 'vitest';
import type { AdminShopProduct } from '../../core/rpc/contract/products';

// These screens load a large lazy module graph on first render; on a busy shared machine that can
// outlast the default one-second wait for a settled state.
configure({ asyncUtilTimeout: 5_000 });

export interface FetchCall {
  path: string;
  /** The query string, with its "?". */
  query: string;
  body: unknown;
}

/**
 * A service for the editor's plain paths: `answer` gets the path (no address, no query) and the
 * parsed JSON body and returns [status, reply]; every call is recorded in order.
 */
export function routeFetch(
  answer: (path: string, body: unknown, url: URL) => [number, unknown] | Promise<[number, unknown]>,
) {
  const calls: FetchCall[] = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input), 'http://page.test');
    let body: unknown = init?.body;
    if (typeof body === 'string') {
      try {
        body = JSON.parse(body);
      } catch {
        // Raw bodies stay as they are.
      }
    }
    calls.push({ path: url.pathname, query: url.search, body });
    const [status, reply] = await answer(url.pathname, body, url);
    return {
      ok: status >= 200 && status < 300,
      status,
      json: async () => reply,
    } as Response;
  });
  vi.stubGlobal('fetch', fetchMock);
  return { fetchMock, calls, paths: () => calls.map((c) => c.path) };
}

/** Machine translation that answers "EN:" + the text. */
export const echoTranslate = (path: string, body: unknown): [number, unknown] => {
  if (path.endsWith('/api/admin/translate')) {
    return [200, { translated: `EN:${(body as { text: string }).text}` }];
  }
  return [404, { error: 'not here' }];
};

export const translateCount = (calls: FetchCall[]) =>
  calls.filter((c) => c.path.endsWith('/api/admin/translate')).length;

export const shopProduct = (over: Partial<AdminShopProduct> = {}): AdminShopProduct => ({
  id: 41,
  title: '电报老号',
  title_en: 'Aged Telegram',
  price: 12,
  origin_price: 20,
  num: 0,
  image: 'https://img.example/tg.png',
  pay_type: '自动发货',
  category: 'telegram',
  supplier_category: 'telegram',
  content: '第一段',
  content_en: 'Part one',
  content_segments: JSON.stringify([{ id: 'seg-1', zh: '第一段', en: 'Part one' }]),
  keywords: '["telegram"]',
  ...over,
});
