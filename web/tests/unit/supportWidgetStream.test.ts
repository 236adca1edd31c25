import { describe, expect, it, vi } from 'vitest';
import {
  createEventParser,
  replyEventHandler,
  streamReply,
  type StreamEvent,
} from '../../core/chat/widget/replyStream';
import { replyBody, stubPlainPaths } from './supportWidgetHarness';

vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.example/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

function parse(pieces: string[]): StreamEvent[] {
  const events: StreamEvent[] = [];
  const parser = createEventParser((event) => events.push(event));
  for (const piece of pieces) parser.push(piece);
  parser.end();
  return events;
}

const delta = (text: string) => ({ event: 'delta', data: JSON.stringify({ text }) });

describe('event stream parser', () => {
  it.each<[string, string[], StreamEvent[]]>([
    [
      'one event per piece',
      ['event: delta\ndata: {"text":"Hi"}\n\n', 'event: done\ndata: {"needVerify":false}\n\n'],
      [delta('Hi'), { event: 'done', data: '{"needVerify":false}' }],
    ],
    [
      'a split in the middle of a line',
      ['event: del', 'ta\ndata: {"text":"Hi"}\n\n'],
      [delta('Hi')],
    ],
    [
      'a split inside the data',
      ['event: delta\ndata: {"te', 'xt":"Hi"}', '\n', '\n'],
      [delta('Hi')],
    ],
    [
      'CRLF line ends, split between CR and LF',
      ['event: delta\r\ndata: {"text":"Hi"}\r', '\n\r', '\n'],
      [delta('Hi')],
    ],
    ['bare CR line ends', ['event: delta\rdata: {"text":"Hi"}\r\r'], [delta('Hi')]],
    [
      'several events in one piece',
      [
        'event: delta\ndata: {"text":"a"}\n\nevent: delta\ndata: {"text":"b"}\n\nevent: handoff\ndata: {}\n\n',
      ],
      [delta('a'), delta('b'), { event: 'handoff', data: '{}' }],
    ],
    ['no event line means "message"', ['data: plain\n\n'], [{ event: 'message', data: 'plain' }]],
    [
      'the last data line wins, trimmed',
      ['event: delta\ndata: {"text":"old"}\ndata:   {"text":"new"}  \n\n'],
      [delta('new')],
    ],
    [
      'comments and blank runs',
      [': keep-alive\n\n\n\ndata: x\n\n'],
      [{ event: 'message', data: 'x' }],
    ],
    [
      'a last event without its blank line',
      ['event: done\ndata: {"needVerify":true}'],
      [{ event: 'done', data: '{"needVerify":true}' }],
    ],
  ])('%s', (_name, pieces, events) => {
    expect(parse(pieces)).toEqual(events);
  });
});

describe('reply events', () => {
  function run(events: StreamEvent[]) {
    const seen: string[] = [];
    const handle = replyEventHandler({
      onDelta: (text) => seen.push(`delta:${text}`),
      onDone: (needVerify) => seen.push(`done:${needVerify}`),
      onHandoff: () => seen.push('handoff'),
    });
    events.forEach(handle);
    return seen;
  }

  it.each<[string, StreamEvent, string[]]>([
    ['text', delta('Hello'), ['delta:Hello']],
    ['empty text', delta(''), []],
    ['text that is not a string', { event: 'delta', data: '{"text":5}' }, []],
    ['data that is not JSON', { event: 'delta', data: '{"text":' }, []],
    ['done asking for a check', { event: 'done', data: '{"needVerify":true}' }, ['done:true']],
    ['done without the flag', { event: 'done', data: '{}' }, ['done:false']],
    ['done with broken data', { event: 'done', data: 'oops' }, []],
    ['a hand-off', { event: 'handoff', data: undefined }, ['handoff']],
    ['an unknown event', { event: 'ping', data: '{"text":"x"}' }, []],
    ['a plain message', { event: 'message', data: '{"text":"x"}' }, []],
  ])('%s', (_name, event, seen) => {
    expect(run([event])).toEqual(seen);
  });
});

describe('reading a reply', () => {
  it('posts the session and language, and keeps a character split across network pieces', async () => {
    const plain = stubPlainPaths();
    const body = replyBody();
    plain.replies.push(body);
    const bytes = (text: string) => new TextEncoder().encode(text);
    const join = (...parts: Uint8Array[]) => new Uint8Array(parts.flatMap((part) => [...part]));
    const [ni, wave] = [bytes('你'), bytes('👋')];
    // Cuts between CR and LF, inside the three bytes of 你 and inside the four of 👋.
    for (const piece of [
      bytes('event: delta\r'),
      bytes('\ndata: {"text":"'),
      ni.slice(0, 1),
      join(ni.slice(1), bytes('好'), wave.slice(0, 2)),
      join(wave.slice(2), bytes('"}\r\n\r\n')),
    ])
      body.push(piece);
    body.push('event: done\ndata: {"needVerify":true}\n\n');
    body.end();

    const texts: string[] = [];
    const onDone = vi.fn();
    await streamReply(
      { sessionId: 's 1', locale: 'zh', signal: new AbortController().signal },
      { onDelta: (text) => texts.push(text), onDone, onHandoff: vi.fn() },
    );

    expect(texts).toEqual(['你好👋']);
    expect(onDone).toHaveBeenCalledWith(true);
    const [{ url, init }] = plain.replyRequests();
    expect(url).toBe('https://shop.example/api/support/reply');
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({ 'content-type': 'application/json' });
    expect(JSON.parse(String(init.body))).toEqual({ sessionId: 's 1', locale: 'zh' });
  });

  it('fails on a refused request and on a broken stream', async () => {
    const fetchMock = vi.fn(async () => ({ ok: false, status: 503, body: null }) as Response);
    vi.stubGlobal('fetch', fetchMock);
    const handlers = { onDelta: vi.fn(), onDone: vi.fn(), onHandoff: vi.fn() };
    const request = {
      sessionId: 's1',
      locale: 'en' as const,
      signal: new AbortController().signal,
    };
    await expect(streamReply(request, handlers)).rejects.toThrow('503');

    const plain = stubPlainPaths();
    const body = replyBody();
    plain.replies.push(body);
    body.push('event: delta\ndata: {"text":"par');
    body.fail();
    await expect(streamReply(request, handlers)).rejects.toThrow('network down');
    expect(handlers.onDelta).not.toHaveBeenCalled();
  });
});
