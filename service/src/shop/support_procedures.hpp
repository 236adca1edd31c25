// The customer-service chat over RPC (namespace customerService):
//   ensureSession {sessionId?, email?, locale, pageContext?: {path},
//       sessionToken?} → {sessionId, messages, status}
//   poll {sessionId, sinceId} → {messages, status, agentReadUntilId}
//   sendMessage {sessionId, content, imageUrl?} → {status}
//   handoff {sessionId, reason?} → {status}
//   listFaqs {locale} → [{id, question, answer}]
//   requestEmailCode {sessionId} → {email}
//   verifyEmail {sessionId, orderId | code} → {verified: true}
// A message is {id, role, content, imageUrl, agentName, createdAt (ISO
// text)}. An unknown session (and, except for poll, a closed one) is
// NOT_FOUND "会话不存在": the page then starts a new one.
#pragma once

#include <memory>

#include "rpc/router.hpp"
#include "shop/support_runtime.hpp"

namespace lumora::shop {

void register_support_procedures(rpc::Router& router,
                                 const std::shared_ptr<const SupportRuntime>& runtime);

}  // namespace lumora::shop
