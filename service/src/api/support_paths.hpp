// The chat's plain paths:
//
//   POST /api/support/reply {"sessionId", "locale"?} → the assistant's answer
//       to the customer's unanswered messages as text/event-stream (see
//       support_stream.hpp); 404 JSON for an unknown or closed session. A
//       chat that is not with the assistant, or whose question another reply
//       already took, gets just "done".
//   POST /api/support/upload?sessionId=<id> with a picture as the body (any
//       Content-Type) → {"url": "/api/support/files/<name>"}; 404 for an
//       unknown or closed session, 413 above 5 MiB, 415 for anything but
//       PNG, JPEG, GIF or WebP (judged by the bytes).
//   GET  /api/support/files/<name> → the picture, as the type it sniffed as.
//
// Only with --demo, standing in for the staff console:
//   POST /api/dev/support/agent-reply {"sessionId", "content", "agentName"?}
//       → {"id"}: an agent's message; the chat is with a person from now on
//       and everything the customer wrote so far counts as read.
//   GET  /api/dev/support/sessions?email= → {"sessions": [{id, status, email,
//       verified}]}, newest first (every session when email is empty).
//   GET  /dev/support → a small HTML page with the newest chats and a reply
//       form for each live one, posting to
//   POST /dev/support/reply (a form: sessionId, content, agentName) → the
//       same as agent-reply, then back to the page (303).
//   POST /dev/support/close (a form: sessionId) → ends the chat with a
//       notice to the customer, then back to the page (303).
#pragma once

#include <cstddef>
#include <memory>

#include "shop/support_runtime.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

inline constexpr std::size_t kMaxReplyBodyBytes = 4096;

// The store must outlive the server.
void mount_support_paths(PathTable& server, store::Store& store,
                         const std::shared_ptr<const shop::SupportRuntime>& runtime, bool demo);

// The development paths above (mount_support_paths mounts them with demo).
void mount_support_dev_paths(PathTable& server, store::Store& store,
                             const std::shared_ptr<const shop::SupportRuntime>& runtime);

}  // namespace lumora::api
