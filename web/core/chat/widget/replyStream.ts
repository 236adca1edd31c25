import { serviceUrl } from '../../rpc/serviceUrl';
import type { SupportLocale } from '../../rpc/contract/customerService';

export interface StreamEvent {
  event: string;
  data: string | undefined;
}

/**
 * Reads a server-sent event stream fed in arbitrary pieces. A line may arrive split across
 * pieces, so only complete lines are read; a trailing CR waits for the next piece because it may
 * be the first half of a CRLF.
 */
export function createEventParser(onEvent: (event: StreamEvent) => void) {
  let buffer = '';
  let name = '';
  let data: string | undefined;

  const dispatch = () => {
    if (name || data !== undefined) onEvent({ event: name || 'message', data });
    name = '';
    data = undefined;
  };

  const line = (text: string) => {
    if (text === '') return dispatch();
    if (text.startsWith(':')) return;
    const colon = text.indexOf(':');
    const field = colon < 0 ? text : text.slice(0, colon);
    const value = colon < 0 ? '' : text.slice(colon + 1).trim();
    if (field === 'event') name = value;
    // Several data lines in one event are not joined: the replies carry one JSON object each,
    // and the last line is the one that counts.
    else if (field === 'data') data = value;
  };

  return {
    push(piece: string) {
      buffer += piece;
      let start = 0;
      for (let i = 0; i < buffer.length; i++) {
        const char = buffer[i];
        if (char !== '\n' && char !== '\r') continue;
        if (char === '\r' && i === buffer.length - 1) break;
        line(buffer.slice(start, i));
        if (char === '\r' && buffer[i + 1] === '\n') i++;
        start = i + 1;
      }
      buffer = buffer.slice(start);
    },
    /** The stream is over: a last event without its closing blank line still counts. */
    end() {
      if (buffer) line(buffer.replace(/\r$/, ''));
      buffer = '';
      dispatch();
    },
  };
}

export interface ReplyHandlers {
  /** A piece of the reply's text, never empty. */
  onDelta: (text: string) => void;
  onDone: (needVerify: boolean) => void;
  onHandoff: () => void;
}

function parseJson(text: string | undefined): unknown {
  if (text === undefined) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function memberOf(value: unknown, key: string): unknown {
  return typeof value === 'object' && value !== null
    ? (value as Record<string, unknown>)[key]
    : undefined;
}

/** Turns the reply's events into calls; unknown events and unreadable data are skipped. */
export function replyEventHandler(handlers: ReplyHandlers) {
  return ({ event, data }: StreamEvent) => {
    if (event === 'handoff') return handlers.onHandoff();
    const body = parseJson(data);
    if (event === 'delta') {
      const text = memberOf(body, 'text');
      if (typeof text === 'string' && text) handlers.onDelta(text);
    } else if (event === 'done' && body !== undefined) {
      handlers.onDone(memberOf(body, 'needVerify') === true);
    }
  };
}

export interface ReplyRequest {
  sessionId: string;
  locale: SupportLocale;
  signal: AbortSignal;
}

/**
 * Asks the assistant to answer the conversation and reads its reply as it streams. Resolves when
 * the stream ends; rejects when the request fails or is aborted.
 */
export async function streamReply(request: ReplyRequest, handlers: ReplyHandlers): Promise<void> {
  const { sessionId, locale, signal } = request;
  const response = await fetch(serviceUrl('/api/support/reply'), {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ sessionId, locale }),
    signal,
  });
  if (!response.ok || !response.body) throw new Error(`reply stream answered ${response.status}`);
  const parser = createEventParser(replyEventHandler(handlers));
  // `stream: true` keeps a character whose bytes straddle two pieces until it is complete.
  const decoder = new TextDecoder('utf-8');
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parser.push(decoder.decode(value, { stream: true }));
    }
  } finally {
    reader.releaseLock();
  }
  parser.push(decoder.decode());
  parser.end();
}
