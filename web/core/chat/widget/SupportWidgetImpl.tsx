import { useEffect, useImperativeHandle, useRef, useState } from 'react';
import { useLocale } from '../../i18n/LocaleProvider';
import { rpc } from '../../rpc/hooks';
import type { SupportLocale, SupportMessage } from '../../rpc/contract/customerService';
import { BUYER_EMAIL_KEY, useCustomerSession } from '../../session';
import { readStorage } from '../../storage';
import { useStore } from '../../store';
import { usePlatform } from '../../platform';
import type { SupportWidgetImplProps } from '../SupportWidget';
import { unreadSupportCount } from '../unreadSupportCount';
import { ChatController } from './chatController';
import { highestId, unreadCount } from './chatState';
import { ChatLauncher } from './ChatLauncher';
import { ChatPanel } from './ChatPanel';
import { isLostSession } from './lostSession';
import { pollInput, useChatDeps } from './useChatDeps';

const OPEN_POLL_MS = 3000;
const CLOSED_POLL_MS = 30_000;
const FAQ_FRESH_MS = 300_000;
const NO_MESSAGES: SupportMessage[] = [];

/** The signed-in customer's address, else the one last typed into an order form. */
function useCustomerEmail(): string | undefined {
  const { email } = useCustomerSession();
  return email || readStorage(BUYER_EMAIL_KEY) || undefined;
}

/** Calls `onChange` when `value` changes after the first render, not for the first value. */
function useOnChange<T>(value: T, onChange: () => void): void {
  const previous = useRef(value);
  useEffect(() => {
    if (Object.is(previous.current, value)) return;
    previous.current = value;
    onChange();
  }, [value, onChange]);
}

/** The chat: the floating button, the panel and the conversation behind them. */
export function SupportWidgetImpl({ ref, startOpen }: SupportWidgetImplProps) {
  const { locale: pageLocale } = useLocale();
  const locale: SupportLocale = pageLocale === 'zh' ? 'zh' : 'en';
  const { isMobileApp } = usePlatform();
  const email = useCustomerEmail();
  const deps = useChatDeps({ locale, email });
  const [chat] = useState(() => new ChatController(deps));
  const state = useStore(chat.store);
  const { open, sessionId, seen } = state;

  useEffect(() => chat.bind(deps), [chat, deps]);
  useImperativeHandle(ref, () => ({ open: () => chat.open(), toggle: () => chat.toggle() }), [
    chat,
  ]);
  useEffect(() => {
    if (startOpen) chat.open();
    return () => chat.dispose();
    // Only the first value matters: later requests come through the handle.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [chat]);

  const [emailChanged] = useState(() => () => void chat.emailChanged());
  useOnChange(email, emailChanged);

  const poll = rpc.customerService.poll.useQuery(pollInput(sessionId ?? ''), {
    // A finished conversation is not watched while the panel is closed; opening it asks the
    // service again whether it goes on.
    enabled: (query) => sessionId !== null && (open || query.state.data?.status !== 'closed'),
    refetchInterval: open ? OPEN_POLL_MS : CLOSED_POLL_MS,
    refetchIntervalInBackground: true,
    staleTime: 0,
    retry: false,
  });
  // Coming back to the window with the panel open shows what arrived meanwhile. The query
  // cache's own focus handling only sees tab visibility, not a desktop window regaining focus.
  useEffect(() => {
    if (!open || !sessionId) return;
    const onFocus = () => void deps.refetchPoll(sessionId);
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [open, sessionId, deps]);
  const messages = poll.data?.messages ?? NO_MESSAGES;
  const status = poll.data?.status ?? 'ai';
  const faqs = rpc.customerService.listFaqs.useQuery(
    { locale },
    { enabled: open, staleTime: FAQ_FRESH_MS },
  );

  useEffect(() => {
    if (poll.data) chat.pollAnswered(poll.data.agentReadUntilId);
  }, [chat, poll.data]);
  useEffect(() => {
    if (poll.error && isLostSession(poll.error)) chat.dropSession();
  }, [chat, poll.error]);
  useEffect(() => {
    if (open) chat.markSeen(highestId(messages));
  }, [chat, open, messages]);
  const unread = unreadCount(messages, seen);
  useEffect(() => unreadSupportCount.set(unread), [unread]);
  useEffect(() => () => unreadSupportCount.set(0), []);

  // Minimising from inside the panel hands the focus back to the button that opens it again.
  const launcherRef = useRef<HTMLButtonElement>(null);
  const refocus = useRef(false);
  useEffect(() => {
    if (open || !refocus.current) return;
    refocus.current = false;
    launcherRef.current?.focus();
  }, [open]);
  const minimise = () => {
    refocus.current = true;
    chat.close();
  };

  return (
    <>
      <ChatLauncher
        ref={launcherRef}
        hidden={open}
        unread={unread}
        onOpen={() => chat.open()}
        mobileShell={isMobileApp}
      />
      {state.mounted && (
        <ChatPanel
          chat={chat}
          state={state}
          messages={messages}
          status={status}
          faqs={faqs.data}
          pageLocale={pageLocale}
          focusOnOpen={!isMobileApp}
          onMinimise={minimise}
        />
      )}
    </>
  );
}
