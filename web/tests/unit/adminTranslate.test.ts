import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  markdownImageUrls,
  repairBoldMarkers,
  translateText,
  translateTiming,
  translateToEnglish,
} from '../../admin/catalogue/translate';

type Reply = { status: number; body: unknown } | Error;

/** Answers each request with the next reply and records what was sent. */
function scriptFetch(replies: Reply[]) {
  const sent: Array<{ path: string; body: Record<string, unknown> }> = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    sent.push({ path: String(input), body: JSON.parse(String(init?.body ?? '{}')) });
    const reply = replies.shift();
    if (!reply) throw new Error('unexpected request');
    if (reply instanceof Error) throw reply;
    return {
      ok: reply.status >= 200 && reply.status < 300,
      status: reply.status,
      json: async () => reply.body,
    } as Response;
  });
  vi.stubGlobal('fetch', fetchMock);
  return sent;
}

describe('translation helpers', () => {
  const waits: number[] = [];
  beforeEach(() => {
    waits.length = 0;
    vi.spyOn(translateTiming, 'sleep').mockImplementation(async (ms) => {
      waits.push(ms);
    });
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['* *bold* * text', '**bold** text'],
    ['a * * nested * * b', 'a **nested** b'],
    ['* *one* * and * *two* *', '**one** and **two**'],
    ['**kept** as is', '**kept** as is'],
  ])('repairs bold markers in %j', (input, expected) => {
    expect(repairBoldMarkers(input)).toBe(expected);
  });

  it('retries after 600 ms then 1 200 ms and answers the first success', async () => {
    const sent = scriptFetch([
      { status: 500, body: { error: 'upstream down' } },
      new Error('network'),
      { status: 200, body: { translated: '* *Hi* *' } },
    ]);
    await expect(translateText('你好', 'ja')).resolves.toBe('**Hi**');
    expect(waits).toEqual([600, 1200]);
    expect(sent.map((s) => s.body)).toEqual(Array(3).fill({ text: '你好', target: 'ja' }));
  });

  it('raises the last error when every attempt fails, an empty answer counting as failure', async () => {
    scriptFetch([
      { status: 200, body: { translated: '' } },
      { status: 502, body: 'not json' },
    ]);
    await expect(translateText('x', 'en', 2)).rejects.toThrow('Translate failed (502)');
  });

  it('lists each image address once, in order', () => {
    expect(markdownImageUrls('![a](/u/1.png) t ![b](/u/2.png "t") ![c](/u/1.png)')).toEqual([
      '/u/1.png',
      '/u/2.png',
    ]);
  });

  it('swaps translated pictures and keeps those the service could not translate', async () => {
    const sent = scriptFetch([
      { status: 200, body: { translated: '![a](/u/1.png) and ![b](/u/2.png) ![a](/u/1.png)' } },
      { status: 200, body: { changed: true, url: '/u/1-en.png' } },
      { status: 500, body: {} },
    ]);
    await expect(translateToEnglish('图')).resolves.toBe(
      '![a](/u/1-en.png) and ![b](/u/2.png) ![a](/u/1-en.png)',
    );
    expect(sent[1]!.body).toEqual({ url: '/u/1.png', target: 'en' });
  });

  it('stops the picture pass when image translation is disabled', async () => {
    const sent = scriptFetch([
      { status: 200, body: { translated: '![a](/u/1.png) ![b](/u/2.png)' } },
      { status: 400, body: { code: 'disabled' } },
    ]);
    await expect(translateToEnglish('图')).resolves.toBe('![a](/u/1.png) ![b](/u/2.png)');
    expect(sent).toHaveLength(2);
  });
});
