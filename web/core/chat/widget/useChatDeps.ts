import { useMemo } from 'react';
import type { SupportSession } from '../../rpc/contract/customerService';
import { readCustomerToken } from '../../session/customerToken';
import { rpc, rpcQueryKey, useRpcContext, useRpcUtils } from '../../rpc/hooks';
import type { ChatContext, ChatDeps } from './chatDeps';
import { streamReply } from './replyStream';
import { uploadChatImage } from './upload';

type PollAnswer = { messages: SupportSession['messages']; status: SupportSession['status'] };

export const pollInput = (sessionId: string) => ({ sessionId, sinceId: 0 });

/** Binds the chat to the service: its procedures, the poll cache and the two plain paths. */
export function useChatDeps({ locale, email }: Omit<ChatContext, 'path'>): ChatDeps {
  const { queryClient } = useRpcContext();
  const utils = useRpcUtils();
  const cs = rpc.customerService;
  const { mutateAsync: ensureSession } = cs.ensureSession.useMutation();
  const { mutateAsync: sendMessage } = cs.sendMessage.useMutation();
  const { mutateAsync: handoff } = cs.handoff.useMutation();
  const { mutateAsync: requestEmailCode } = cs.requestEmailCode.useMutation();
  const { mutateAsync: verifyEmail } = cs.verifyEmail.useMutation();

  return useMemo<ChatDeps>(
    () => ({
      // A signed-in customer proves their own address: the service then needs no other check
      // before it talks about their orders.
      ensureSession: (input) => {
        const token = input.email ? readCustomerToken() : '';
        return ensureSession(token ? { ...input, sessionToken: token } : input);
      },
      sendMessage,
      handoff,
      requestEmailCode,
      verifyEmail,
      // A failed read is not retried here: the regular poll follows shortly anyway, and a caller
      // waiting on it (a reply about to be fetched) should not wait through back-offs.
      refetchPoll: (sessionId) =>
        utils.customerService.poll.fetch(pollInput(sessionId), { staleTime: 0, retry: false }).then(
          () => undefined,
          () => undefined,
        ),
      showSession: ({ sessionId, messages, status }) => {
        queryClient.setQueryData<PollAnswer & { agentReadUntilId?: number | null }>(
          rpcQueryKey('customerService.poll', pollInput(sessionId), 'query'),
          (previous) => ({ ...previous, messages, status }),
        );
      },
      streamReply,
      upload: uploadChatImage,
      // The document's own path: with routing in the fragment, this names the page, not the screen.
      context: () => ({ locale, email, path: window.location.pathname }),
    }),
    [
      ensureSession,
      sendMessage,
      handoff,
      requestEmailCode,
      verifyEmail,
      utils,
      queryClient,
      locale,
      email,
    ],
  );
}
