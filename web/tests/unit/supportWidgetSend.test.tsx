import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { unreadSupportCount } from '../../core/chat/unreadSupportCount';
import { SessionGate } from '../../core/chat/widget/sessionGate';
import { toast } from '../../core/toast';
import {
  T,
  field,
  renderWidget,
  replyBody,
  sendButton,
  stubPlainPaths,
} from './supportWidgetHarness';

vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.example/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

afterEach(() => {
  unreadSupportCount.set(0);
});

const SID_KEY = 'lumora:support:sid';

function type(text: string) {
  fireEvent.change(field(), { target: { value: text } });
}

function pressEnter(shiftKey = false) {
  fireEvent.keyDown(field(), { key: 'Enter', shiftKey });
}

function paste(file: File) {
  const item = { kind: 'file', type: file.type, getAsFile: () => file };
  return fireEvent.paste(field(), { clipboardData: { items: [item] } });
}

const png = (bytes = 10) => new File([new Uint8Array(bytes)], 'shot.png', { type: 'image/png' });

describe('session creation', () => {
  it.each<[string, { force?: boolean; lost?: string }, string | null, number, string | null]>([
    ['a plain call shares the creation', {}, 's1', 1, 's1'],
    ['a forced call takes a good result', { force: true, lost: 'old' }, 's1', 1, 's1'],
    [
      'a forced call starts over when the result is the lost id',
      { force: true, lost: 's1' },
      's1',
      2,
      's2',
    ],
    [
      'a forced call starts over when the creation failed',
      { force: true, lost: 'old' },
      null,
      2,
      's2',
    ],
  ])('%s', async (_name, options, firstResult, creations, second) => {
    const results = [firstResult, 's2'];
    let release!: () => void;
    const held = new Promise<void>((done) => (release = done));
    const create = vi.fn(async () => {
      const result = results[create.mock.calls.length - 1];
      await held;
      return result;
    });
    const gate = new SessionGate(create);
    const first = gate.ensure();
    const others = [gate.ensure(options), gate.ensure(options)];
    release();
    expect(await first).toBe(firstResult);
    expect(await Promise.all(others)).toEqual([second, second]);
    expect(create).toHaveBeenCalledTimes(creations);
  });

  it('opening, sending and pasting at once create one conversation', async () => {
    const plain = stubPlainPaths();
    const view = await renderWidget();
    const release = view.service.hold('ensureSession');
    view.open();
    type('Hello');
    pressEnter();
    await act(async () => {
      paste(png());
    });
    release();

    await waitFor(() => expect(view.service.calls('sendMessage')).toHaveLength(1));
    await waitFor(() => expect(plain.uploadRequests()).toHaveLength(1));
    expect(view.service.calls('ensureSession')).toHaveLength(1);
    expect(localStorage.getItem(SID_KEY)).toBe('s1');
    expect(view.service.calls('sendMessage')[0]).toMatchObject({
      sessionId: 's1',
      content: 'Hello',
    });
    expect(plain.uploadRequests()[0].url).toBe(
      'https://shop.example/api/support/upload?sessionId=s1',
    );
  });
});

describe('sending', () => {
  it('Enter sends the trimmed text and clears the field; Shift+Enter does not send', async () => {
    const view = await renderWidget({ startOpen: true });
    view.service.state.status = 'human';
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s1'));
    type('  line one  ');
    pressEnter(true);
    expect(view.service.calls('sendMessage')).toHaveLength(0);
    pressEnter();
    await waitFor(() => expect(view.service.calls('sendMessage')).toHaveLength(1));
    expect(view.service.calls('sendMessage')[0]).toEqual({ sessionId: 's1', content: 'line one' });
    expect(field().value).toBe('');
    expect(await screen.findByText('line one')).toBeTruthy();
  });

  it('keeps a message the service refused, marked unsent, and sends it again on request', async () => {
    const view = await renderWidget({ startOpen: true });
    view.service.state.status = 'human';
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s1'));
    view.service.on('sendMessage', () => new Error('Service unavailable'));
    type('Where is my order?');
    pressEnter();

    const retry = await screen.findByRole('button', { name: T.unsent });
    expect(screen.getByText('Where is my order?')).toBeTruthy();
    // The next poll answer must not sweep it away.
    await act(() => view.queryClient.refetchQueries());
    expect(screen.getByText('Where is my order?')).toBeTruthy();

    view.service.on('sendMessage', (input) => {
      view.service.add(input.sessionId as string, 'user', input.content as string);
      return { status: 'human' };
    });
    fireEvent.click(retry);
    await waitFor(() => expect(screen.queryByRole('button', { name: T.unsent })).toBeNull());
    expect(view.service.calls('sendMessage').map((c) => c.content)).toEqual([
      'Where is my order?',
      'Where is my order?',
    ]);
    expect(screen.getAllByText('Where is my order?')).toHaveLength(1);
  });

  it('moves to a new conversation once when the service has lost the old one', async () => {
    const view = await renderWidget({ startOpen: true });
    view.service.state.status = 'human';
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s1'));
    view.service.forget('s1');
    type('Still there?');
    pressEnter();

    await waitFor(() => expect(view.service.calls('sendMessage')).toHaveLength(2));
    const ensures = view.service.calls('ensureSession');
    expect(ensures).toHaveLength(2);
    expect(ensures[1]).not.toHaveProperty('sessionId');
    expect(view.service.calls('sendMessage').map((c) => c.sessionId)).toEqual(['s1', 's2']);
    expect(view.service.conversation('s2').map((m) => m.content)).toEqual(['Still there?']);
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s2'));
    expect(screen.queryByRole('button', { name: T.unsent })).toBeNull();
  });

  it('a second message ends the first reply and drops its partial text', async () => {
    const plain = stubPlainPaths();
    const [first, second] = [replyBody(), replyBody()];
    plain.replies.push(first, second);
    await renderWidget({ startOpen: true });
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s1'));

    type('one');
    pressEnter();
    await waitFor(() => expect(plain.replyRequests()).toHaveLength(1));
    await act(async () => first.push('event: delta\ndata: {"text":"Partial fir"}\n\n'));
    expect(await screen.findByText('Partial fir')).toBeTruthy();

    type('two');
    pressEnter();
    expect(screen.queryByText('Partial fir')).toBeNull();
    await waitFor(() => expect(plain.replyRequests()).toHaveLength(2));
    expect(plain.replyRequests()[0].init.signal?.aborted).toBe(true);
    await act(async () => second.push('event: delta\ndata: {"text":"Second"}\n\n'));
    expect(await screen.findByText('Second')).toBeTruthy();
    expect(screen.queryByText(/Partial/)).toBeNull();
  });

  it('passes a hand-off asked for by the assistant to the service, then hides the button', async () => {
    const plain = stubPlainPaths();
    const reply = replyBody();
    plain.replies.push(reply);
    const view = await renderWidget({ startOpen: true });
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s1'));
    expect(screen.getByRole('button', { name: T.toHuman })).toBeTruthy();
    type('I want a person');
    pressEnter();
    await waitFor(() => expect(plain.replyRequests()).toHaveLength(1));
    view.service.on('handoff', () => {
      view.service.state.status = 'waiting_human';
      return null;
    });
    await act(async () => {
      reply.push('event: handoff\ndata: {}\n\n');
      reply.end();
    });
    await waitFor(() => expect(screen.queryByRole('button', { name: T.toHuman })).toBeNull());
    expect(view.service.calls('handoff')).toEqual([{ sessionId: 's1', reason: 'AI 自动转接' }]);
    expect(screen.getByText(T.statusWaiting)).toBeTruthy();
  });
});

describe('pictures', () => {
  it.each<[string, File, number, string | null]>([
    [
      'not a picture',
      new File(['%PDF'], 'a.pdf', { type: 'application/pdf' }),
      200,
      T.imageInvalid,
    ],
    ['over 5 MB', png(5 * 1024 * 1024 + 1), 200, T.imageTooLarge],
    ['refused by the service', png(), 415, T.imageFailed],
  ])('%s', async (_name, file, status, problem) => {
    const plain = stubPlainPaths();
    plain.paths.uploadStatus = status;
    await renderWidget({ startOpen: true });
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s1'));
    const event = await act(async () => paste(file));
    expect(event).toBe(false);
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(problem));
    expect(plain.uploadRequests()).toHaveLength(status === 415 ? 1 : 0);
    expect(screen.queryByRole('button', { name: T.imageRemove })).toBeNull();
  });

  it('uploads a pasted picture and sends it with the next message', async () => {
    const plain = stubPlainPaths();
    const view = await renderWidget({ startOpen: true });
    view.service.state.status = 'human';
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s1'));
    await act(async () => paste(png()));
    await screen.findByRole('button', { name: T.imageRemove });
    const [upload] = plain.uploadRequests();
    expect(upload.init.method).toBe('POST');
    expect(upload.init.headers).toEqual({ 'content-type': 'image/png' });
    expect(upload.init.body).toBeInstanceOf(File);

    fireEvent.click(sendButton());
    await waitFor(() => expect(view.service.calls('sendMessage')).toHaveLength(1));
    expect(view.service.calls('sendMessage')[0]).toEqual({
      sessionId: 's1',
      content: '',
      imageUrl: '/api/support/files/p1.png',
    });
    expect(screen.queryByRole('button', { name: T.imageRemove })).toBeNull();
    expect(toast.error).not.toHaveBeenCalled();
  });
});
