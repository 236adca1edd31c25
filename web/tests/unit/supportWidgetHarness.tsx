import { act, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { vi } from 'vitest';
import type { SupportWidgetHandle } from '../../core/chat/SupportWidget';
import { SupportWidgetImpl } from '../../core/chat/widget/SupportWidgetImpl';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { RpcClient } from '../../core/rpc/client';
import type {
  SupportFaq,
  SupportMessage,
  SupportStatus,
} from '../../core/rpc/contract/customerService';
import { RpcClientError } from '../../core/rpc/errors';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import { CustomerProvider } from '../../core/session';
import en from '../../locales/en';

/** The English texts; every language loads them, so tests read one table. */
export const T = en.support;

const loaders: TableLoaders = {
  zh: async () => ({ default: en }),
  en: async () => ({ default: en }),
  ja: async () => ({ default: en }),
  ko: async () => ({ default: en }),
};

export const lost = () =>
  new RpcClientError('Session not found', {
    shape: { code: -32004, message: 'Session not found', data: { code: 'NOT_FOUND' } },
  });

export const FAQS: SupportFaq[] = Array.from({ length: 8 }, (_, i) => ({
  id: i + 1,
  question: `Question ${i + 1}?`,
  answer: `Answer ${i + 1}.`,
}));

type Input = Record<string, unknown>;
type Handler = (input: Input) => unknown;

export const message = (id: number, role: string, content: string): SupportMessage => ({
  id,
  role,
  content,
  createdAt: '2030-01-02T03:04:05.000Z',
});

/**
 * A service with one conversation per id. `sendMessage` stores the message; tests change
 * `status`, add messages or replace any procedure through `on`.
 */
export function fakeSupportService() {
  const conversations = new Map<string, SupportMessage[]>();
  const state = {
    status: 'ai' as SupportStatus,
    agentReadUntilId: undefined as number | undefined,
  };
  let created = 0;
  let nextId = 1;
  const conversation = (id: string) => {
    if (!conversations.has(id)) conversations.set(id, []);
    return conversations.get(id)!;
  };
  const defaults: Record<string, Handler> = {
    'customerService.ensureSession': (input) => {
      const sessionId =
        typeof input.sessionId === 'string' && conversations.has(input.sessionId)
          ? input.sessionId
          : `s${++created}`;
      return { sessionId, messages: [...conversation(sessionId)], status: state.status };
    },
    'customerService.poll': (input) => {
      const id = input.sessionId as string;
      if (!conversations.has(id)) throw lost();
      return {
        messages: [...conversation(id)],
        status: state.status,
        agentReadUntilId: state.agentReadUntilId,
      };
    },
    'customerService.sendMessage': (input) => {
      const id = input.sessionId as string;
      if (!conversations.has(id)) throw lost();
      conversation(id).push({ ...message(nextId++, 'user', input.content as string) });
      return { status: state.status };
    },
    'customerService.listFaqs': () => FAQS,
    'customerService.handoff': () => null,
    'customerService.requestEmailCode': () => ({ email: 'b***@example.com' }),
    'customerService.verifyEmail': (input) => {
      if (input.orderId === 'ORD-1' || input.code === '123456') return null;
      throw new RpcClientError('mismatch', {
        shape: { code: -32600, data: { code: 'BAD_REQUEST' } },
      });
    },
  };
  const overrides: Record<string, Handler> = {};
  const held = new Map<string, Promise<void>>();
  const call = async (path: string, input: unknown) => {
    await held.get(path);
    const handler = overrides[path] ?? defaults[path];
    if (!handler) throw new Error(`unexpected call ${path}`);
    const answer = await handler((input ?? {}) as Input);
    if (answer instanceof Error) throw answer;
    return answer;
  };
  const client = {
    query: vi.fn((path: string, input: unknown) => call(path, input)),
    mutation: vi.fn((path: string, input: unknown) => call(path, input)),
  } satisfies RpcClient;
  /** Inputs of the calls of `path`, in order. */
  const calls = (path: string) =>
    [...client.query.mock.calls, ...client.mutation.mock.calls]
      .filter(([p]) => p === `customerService.${path}`)
      .map(([, input]) => input as Input);
  return {
    client,
    state,
    calls,
    /** Adds a message to a conversation as the service would store it. */
    add: (sessionId: string, role: string, content: string) => {
      const stored = message(nextId++, role, content);
      conversation(sessionId).push(stored);
      return stored;
    },
    conversation,
    /** Forgets a conversation: calls naming it fail as lost from now on. */
    forget: (sessionId: string) => conversations.delete(sessionId),
    /** Replaces a procedure: `sendMessage` names one of the chat's, `account.me` any other. */
    on: (procedure: string, handler: Handler) => {
      overrides[procedure.includes('.') ? procedure : `customerService.${procedure}`] = handler;
    },
    /** Holds every call of `procedure` until the returned function is called. */
    hold: (procedure: string) => {
      let release!: () => void;
      held.set(`customerService.${procedure}`, new Promise<void>((done) => (release = done)));
      return () => {
        held.delete(`customerService.${procedure}`);
        release();
      };
    },
  };
}

export type SupportService = ReturnType<typeof fakeSupportService>;

/** A reply body that the test writes piece by piece; aborting the request breaks it. */
export function replyBody() {
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  const body = new ReadableStream<Uint8Array>({
    start(c) {
      controller = c;
    },
  });
  const encoder = new TextEncoder();
  let closed = false;
  return {
    response: { ok: true, status: 200, body } as unknown as Response,
    push: (piece: string | Uint8Array) =>
      controller.enqueue(typeof piece === 'string' ? encoder.encode(piece) : piece),
    end: () => {
      closed = true;
      controller.close();
    },
    fail: (reason: unknown = new Error('network down')) => {
      if (closed) return;
      closed = true;
      controller.error(reason);
    },
  };
}

export type ReplyBody = ReturnType<typeof replyBody>;

/**
 * The plain paths: each reply request takes the next body from `replies` (the test fills it),
 * upload requests answer with `upload`.
 */
export function stubPlainPaths() {
  const replies: ReplyBody[] = [];
  const requests: { url: string; init: RequestInit }[] = [];
  const paths = {
    upload: (): unknown => ({ url: '/api/support/files/p1.png' }),
    uploadStatus: 200,
  };
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = String(input);
    requests.push({ url, init });
    if (url.includes('/api/support/reply')) {
      const reply = replies.shift() ?? replyBody();
      init.signal?.addEventListener('abort', () =>
        reply.fail(new DOMException('Aborted', 'AbortError')),
      );
      return reply.response;
    }
    if (url.includes('/api/support/upload')) {
      return {
        ok: paths.uploadStatus < 300,
        status: paths.uploadStatus,
        json: async () => paths.upload(),
      } as Response;
    }
    throw new Error(`unexpected fetch ${url}`);
  });
  vi.stubGlobal('fetch', fetchMock);
  return {
    replies,
    paths,
    fetch: fetchMock,
    replyRequests: () => requests.filter((r) => r.url.includes('/api/support/reply')),
    uploadRequests: () => requests.filter((r) => r.url.includes('/api/support/upload')),
  };
}

export interface WidgetOptions {
  service?: SupportService;
  locale?: Locale;
  startOpen?: boolean;
  /** Local storage before the first render. */
  stored?: Record<string, string>;
}

/** Renders the loaded chat inside the page's providers; the handle opens and toggles it. */
export async function renderWidget(options: WidgetOptions = {}) {
  const { service = fakeSupportService(), locale = 'en', startOpen = false } = options;
  localStorage.setItem('lumora:locale', locale);
  for (const [key, value] of Object.entries(options.stored ?? {})) localStorage.setItem(key, value);
  const handle = createRef<SupportWidgetHandle>();
  const queryClient = createStorefrontQueryClient();
  const view = render(
    <RpcClientProvider client={service.client} queryClient={queryClient}>
      <LocaleProvider loaders={loaders}>
        <CustomerProvider>
          <SupportWidgetImpl ref={handle} startOpen={startOpen} />
        </CustomerProvider>
      </LocaleProvider>
    </RpcClientProvider>,
  );
  // The message table loads before anything renders.
  await act(async () => {});
  await act(async () => {});
  return {
    ...view,
    service,
    queryClient,
    open: () => act(() => handle.current!.open()),
    toggle: () => act(() => handle.current!.toggle()),
  };
}

export const panel = () => screen.queryByRole('dialog', { name: T.title });
export const field = () =>
  screen.getByRole('textbox', { name: T.placeholder }) as HTMLTextAreaElement;
export const sendButton = () => screen.getByRole('button', { name: T.sendAria });
export const launcher = () => screen.queryByRole('button', { name: new RegExp(T.openAria) });
