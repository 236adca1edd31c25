import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SupportWidget } from '../../core/chat/SupportWidget';
import { unreadSupportCount } from '../../core/chat/unreadSupportCount';
import { ChatController } from '../../core/chat/widget/chatController';
import type { ChatDeps } from '../../core/chat/widget/chatDeps';
import { bottomBarCounter } from '../../core/chrome/bottomBarCounter';
import { MobileTabBar } from '../../core/chrome/MobileTabBar';
import { LocaleProvider } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import { CustomerProvider } from '../../core/session';
import en from '../../locales/en';
import { renderChrome, stubMobileShell } from './chromeHarness';
import {
  FAQS,
  T,
  fakeSupportService,
  field,
  launcher,
  panel,
  renderWidget,
  replyBody,
  stubPlainPaths,
} from './supportWidgetHarness';

vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.example/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

afterEach(() => {
  vi.useRealTimers();
  unreadSupportCount.set(0);
  while (bottomBarCounter.get() > 0) bottomBarCounter.decrement();
});

const SID_KEY = 'lumora:support:sid';
const SEEN_KEY = 'lumora:support:seen';

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const badge = () => launcher()?.querySelector('[aria-hidden="true"].bg-red-500')?.textContent;
const faqButtons = () =>
  screen.queryAllByRole('button', { name: /^Question \d\?$/ }).map((b) => b.textContent);

/** A stored conversation with the given messages, already known to the service. */
function storedConversation(messages: [string, string][]) {
  const service = fakeSupportService();
  service.conversation('s1');
  for (const [role, content] of messages) service.add('s1', role, content);
  return { service, stored: { [SID_KEY]: 's1' } };
}

describe('first contact', () => {
  it.each<[Locale, string]>([
    ['zh', 'zh'],
    ['ja', 'en'],
  ])('opening in %s creates a conversation in %s and offers six FAQs', async (page, locale) => {
    const view = await renderWidget({ locale: page });
    expect(panel()).toBeNull();
    view.open();
    await waitFor(() => expect(faqButtons()).toHaveLength(6));
    expect(view.service.calls('ensureSession')).toEqual([
      { locale, pageContext: { path: window.location.pathname } },
    ]);
    expect(view.service.calls('listFaqs')).toEqual([{ locale }]);
    expect(localStorage.getItem(SID_KEY)).toBe('s1');
    expect(screen.getByText(T.empty)).toBeTruthy();
    expect(screen.getByRole('heading', { name: T.faqHeading })).toBeTruthy();
  });

  it('answers a FAQ on the spot and offers the rest of the first six', async () => {
    const view = await renderWidget({ startOpen: true });
    await waitFor(() => expect(faqButtons()).toHaveLength(6));
    const callsBefore = view.service.client.mutation.mock.calls.length;
    fireEvent.click(screen.getByRole('button', { name: 'Question 2?' }));
    fireEvent.click(screen.getByRole('button', { name: 'Question 5?' }));

    const log = screen.getByRole('log');
    const said = within(log)
      .getAllByText(/^(Question|Answer) \d[?.]$/)
      .filter((element) => !element.closest('button'));
    expect(said.map((e) => e.textContent)).toEqual([
      'Question 2?',
      'Answer 2.',
      'Question 5?',
      'Answer 5.',
    ]);
    expect(faqButtons()).toEqual(['Question 1?', 'Question 3?', 'Question 4?', 'Question 6?']);
    expect(screen.getByRole('heading', { name: T.faqMore })).toBeTruthy();
    expect(screen.queryByText(T.empty)).toBeNull();
    expect(view.service.client.mutation.mock.calls.length).toBe(callsBefore);
  });

  it('numbers FAQ messages −1, −2, then −3, −4', () => {
    const chat = new ChatController({} as ChatDeps);
    chat.pickFaq(FAQS[0]);
    chat.pickFaq(FAQS[3]);
    expect(chat.state.faqMessages.map((m) => [m.id, m.role, m.content])).toEqual([
      [-1, 'user', 'Question 1?'],
      [-2, 'assistant', 'Answer 1.'],
      [-3, 'user', 'Question 4?'],
      [-4, 'assistant', 'Answer 4.'],
    ]);
    expect(chat.state.usedFaqs).toEqual([1, 4]);
  });
});

describe('unread replies', () => {
  it('counts replies polled while closed, and opening marks them seen', async () => {
    vi.useFakeTimers();
    const { service, stored } = storedConversation([
      ['user', 'Hello'],
      ['agent', 'Hi there'],
      ['agent', 'How can I help?'],
    ]);
    const view = await renderWidget({ service, stored });
    await advance(0);
    expect(badge()).toBe('2');
    expect(launcher()!.textContent).toContain(T.unreadAria.replace('{count}', '2'));
    expect(unreadSupportCount.get()).toBe(2);

    view.open();
    await advance(0);
    expect(unreadSupportCount.get()).toBe(0);
    expect(localStorage.getItem(SEEN_KEY)).toBe('3');
    fireEvent.click(screen.getByRole('button', { name: T.minimizeAria }));
    await advance(240);
    expect(badge()).toBeUndefined();

    service.add('s1', 'system', 'Agent joined');
    await advance(30_000);
    expect(badge()).toBe('1');
  });

  it.each<[number, string]>([
    [9, '9'],
    [10, '9+'],
  ])('%i unread replies show as %s', async (count, shown) => {
    const { service, stored } = storedConversation(
      Array.from({ length: count }, (_, i): [string, string] => ['agent', `Reply ${i}`]),
    );
    await renderWidget({ service, stored: { ...stored, [SEEN_KEY]: '0' } });
    await waitFor(() => expect(badge()).toBe(shown));
  });
});

describe('polling', () => {
  it.each<[string, boolean, 'ai' | 'closed', number | null]>([
    ['open', true, 'ai', 3000],
    ['closed', false, 'ai', 30_000],
    ['closed, conversation ended', false, 'closed', null],
  ])('%s', async (_name, open, status, interval) => {
    vi.useFakeTimers();
    const { service, stored } = storedConversation([['agent', 'Hi']]);
    service.state.status = status;
    const view = await renderWidget({ service, stored });
    if (open) view.open();
    await advance(0);
    const polls = () => service.calls('poll').length;
    const start = polls();
    const step = interval ?? 30_000;
    await advance(step - 1);
    expect(polls()).toBe(start);
    await advance(1);
    await advance(step);
    expect(polls()).toBe(start + (interval === null ? 0 : 2));
  });

  it.each<[string, boolean, number]>([
    ['open', true, 1],
    ['closed', false, 0],
  ])('regaining focus while %s polls %i more time(s)', async (_name, open, more) => {
    vi.useFakeTimers();
    const { service, stored } = storedConversation([['agent', 'Hi']]);
    const view = await renderWidget({ service, stored });
    if (open) view.open();
    await advance(0);
    const start = service.calls('poll').length;
    await act(async () => {
      window.dispatchEvent(new Event('focus'));
    });
    await advance(0);
    expect(service.calls('poll').length).toBe(start + more);
  });

  it('forgets a conversation the service no longer knows', async () => {
    const { service, stored } = storedConversation([]);
    service.forget('s1');
    await renderWidget({ service, stored });
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBeNull());
  });
});

describe('identity check', () => {
  async function askedToVerify() {
    const plain = stubPlainPaths();
    const reply = replyBody();
    plain.replies.push(reply);
    const view = await renderWidget({ startOpen: true });
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s1'));
    fireEvent.change(field(), { target: { value: 'Show my order' } });
    fireEvent.keyDown(field(), { key: 'Enter' });
    await waitFor(() => expect(plain.replyRequests()).toHaveLength(1));
    expect(screen.queryByRole('form', { name: T.verifyTitle })).toBeNull();
    await act(async () => {
      reply.push('event: delta\ndata: {"text":"Please verify."}\n\n');
      reply.push('event: done\ndata: {"needVerify":true}\n\n');
      reply.end();
    });
    return { view, form: await screen.findByRole('form', { name: T.verifyTitle }) };
  }

  const submit = async (form: HTMLElement, value: string) => {
    fireEvent.change(within(form).getByRole('textbox'), { target: { value } });
    fireEvent.click(within(form).getByRole('button', { name: T.verifySubmit }));
  };

  it('by order number: a wrong one is refused, the right one asks the assistant again', async () => {
    const { view, form } = await askedToVerify();
    expect(within(form).getByText(T.verifyHint)).toBeTruthy();
    expect(within(form).getByPlaceholderText(T.verifyOrderPh)).toBeTruthy();
    await submit(form, ' ORD-9 ');
    expect(await within(form).findByRole('alert')).toHaveProperty('textContent', T.verifyMismatch);
    await submit(form, 'ORD-1');
    await waitFor(() => expect(screen.queryByRole('form', { name: T.verifyTitle })).toBeNull());
    expect(view.service.calls('verifyEmail')).toEqual([
      { sessionId: 's1', orderId: 'ORD-9' },
      { sessionId: 's1', orderId: 'ORD-1' },
    ]);
    await waitFor(() => expect(view.service.calls('sendMessage')).toHaveLength(2));
    expect(view.service.calls('sendMessage')[1]).toEqual({
      sessionId: 's1',
      content: T.verifyAutoAsk,
    });
  });

  it('by mailed code, after asking for one', async () => {
    const { view, form } = await askedToVerify();
    fireEvent.click(within(form).getByRole('button', { name: T.verifyUseCode }));
    const input = await within(form).findByPlaceholderText(T.verifyCodePh);
    expect(view.service.calls('requestEmailCode')).toEqual([{ sessionId: 's1' }]);
    expect(input.getAttribute('inputmode')).toBe('numeric');
    expect(
      within(form).getByText(T.verifyCodeSent.replace('{email}', 'b***@example.com')),
    ).toBeTruthy();
    await submit(form, '123456');
    await waitFor(() => expect(view.service.calls('sendMessage')).toHaveLength(2));
    expect(view.service.calls('verifyEmail')).toEqual([{ sessionId: 's1', code: '123456' }]);
  });

  it('says so when no code could be sent', async () => {
    const { view, form } = await askedToVerify();
    view.service.on('requestEmailCode', () => new Error('mail down'));
    fireEvent.click(within(form).getByRole('button', { name: T.verifyUseCode }));
    expect(await within(form).findByRole('alert')).toHaveProperty('textContent', T.verifyCodeFail);
    expect(within(form).getByPlaceholderText(T.verifyOrderPh)).toBeTruthy();
  });
});

describe('read receipts', () => {
  it.each<[string, 'ai' | 'human', number | undefined, string | null]>([
    ['read by staff', 'human', 3, T.read],
    ['not read yet', 'human', 2, T.delivered],
    ['no read state', 'waiting_human' as 'human', undefined, T.delivered],
    ['with the assistant', 'ai', 3, null],
  ])('%s', async (_name, status, readUntil, label) => {
    const { service, stored } = storedConversation([
      ['user', 'First'],
      ['agent', 'Looking'],
      ['user', 'Second'],
    ]);
    service.state.status = status;
    service.state.agentReadUntilId = readUntil;
    await renderWidget({ service, stored, startOpen: true });
    await screen.findByText('Second');
    const labels = screen.queryAllByText(new RegExp(`^(${T.read}|${T.delivered})$`));
    expect(labels.map((l) => l.textContent)).toEqual(label ? [label] : []);
    // The label sits with the latest of the customer's own messages.
    if (label) expect(labels[0].parentElement!.textContent).toContain('Second');
  });
});

describe('panel', () => {
  it('Escape closes the emoji picker first, then minimises after the closing animation', async () => {
    vi.useFakeTimers();
    const view = await renderWidget();
    view.open();
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: T.emojiAria }));
    expect(screen.getByRole('tablist')).toBeTruthy();
    fireEvent.keyDown(field(), { key: 'Escape' });
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(panel()!.getAttribute('data-state')).toBe('open');

    fireEvent.keyDown(field(), { key: 'Escape' });
    expect(panel()!.getAttribute('data-state')).toBe('closed');
    await advance(239);
    expect(panel()).not.toBeNull();
    await advance(1);
    expect(panel()).toBeNull();
    expect(document.activeElement).toBe(launcher());
  });

  it.each<[string, number, string]>([
    ['without a bottom bar', 0, 'var(--cs-bottom-offset, calc(var(--safe-bottom) + 1.5rem))'],
    ['above a bottom bar', 1, 'calc(var(--safe-bottom) + 5rem)'],
  ])('the button sits %s', async (_name, bars, bottom) => {
    for (let i = 0; i < bars; i++) bottomBarCounter.increment();
    await renderWidget();
    expect(launcher()!.style.bottom).toBe(bottom);
  });

  it('has no floating button in the mobile shell, where the chat opens on request', async () => {
    stubMobileShell();
    const view = await renderWidget();
    expect(launcher()).toBeNull();
    view.toggle();
    await waitFor(() => expect(panel()).not.toBeNull());
    expect(launcher()).toBeNull();
  });

  it('tells the service about a customer who signs in, with the proof of their address', async () => {
    const { service, stored } = storedConversation([]);
    service.on('account.me', () => ({ email: 'b@example.com', balance: 0 }));
    service.conversation('s9');
    service.on('ensureSession', () => ({ sessionId: 's9', messages: [], status: 'ai' }));
    await renderWidget({ service, stored: { ...stored, 'lumora:customer:token': 'tok' } });
    await waitFor(() => expect(localStorage.getItem(SID_KEY)).toBe('s9'));
    expect(service.calls('ensureSession')).toEqual([
      {
        sessionId: 's1',
        email: 'b@example.com',
        locale: 'en',
        pageContext: { path: window.location.pathname },
        sessionToken: 'tok',
      },
    ]);
  });
});

describe('loading and the tab bar', () => {
  it('loads the chat when it is asked for and opens it', async () => {
    const service = fakeSupportService();
    localStorage.setItem('lumora:locale', 'en');
    render(
      <RpcClientProvider client={service.client} queryClient={createStorefrontQueryClient()}>
        <LocaleProvider
          loaders={{
            zh: async () => ({ default: en }),
            en: async () => ({ default: en }),
            ja: async () => ({ default: en }),
            ko: async () => ({ default: en }),
          }}
        >
          <CustomerProvider>
            <SupportWidget />
          </CustomerProvider>
        </LocaleProvider>
      </RpcClientProvider>,
    );
    // The listeners are up once the message table is in.
    await act(async () => {});
    await act(async () => {
      window.dispatchEvent(new Event('lumora:toggle-support'));
    });
    await waitFor(() => expect(panel()).not.toBeNull());
    await waitFor(() => expect(service.calls('ensureSession')).toHaveLength(1));
  });

  it.each<[number, boolean]>([
    [0, false],
    [1, true],
  ])('with %i unread replies the account tab has a dot: %s', async (count, dot) => {
    stubMobileShell();
    unreadSupportCount.set(count);
    await renderChrome(<MobileTabBar />);
    expect(screen.getByRole('link', { name: 'Account' }).hasAttribute('data-dot')).toBe(dot);
  });
});
