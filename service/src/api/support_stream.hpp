// The assistant's reply as server-sent events, written a piece at a time:
//
//   event: delta            (one per piece of the reply text)
//   data: {"text":"..."}
//
//   event: handoff          (only when the assistant hands the chat over)
//   data: {}
//
//   event: done             (always last)
//   data: {"needVerify":false}
//
// The reply is composed in full before the first byte goes out, so nothing
// here holds the store while it writes or waits. The whole reply is stored
// as one assistant message exactly once: after the last piece, before
// "done", or, when the client leaves half-way, when the response is let go.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shop/support_assistant.hpp"
#include "shop/support_runtime.hpp"
#include "store/store.hpp"

namespace httplib {
class DataSink;
}

namespace lumora::api {

// Pieces of a few words each, so that a reply arrives in a handful of steps.
inline constexpr std::size_t kReplyChunkCodePoints = 16;

// The text cut into pieces of at most max_code_points code points, each
// ending after a space, a line break or a multi-byte character where one
// is near (so Latin words stay whole), and never inside a UTF-8 sequence.
// The pieces put together are the text.
std::vector<std::string> split_reply(std::string_view text, std::size_t max_code_points);

// "event: <name>\ndata: <json>\n\n"
std::string sse_event(std::string_view name, const nlohmann::json& data);

class ReplyStream {
public:
    // Without a reply the stream is just "done" (nothing to answer: the
    // chat is with a person, or another reply took the question).
    ReplyStream(store::Store& store, std::shared_ptr<const shop::SupportRuntime> runtime,
                std::string session_id, std::optional<shop::AssistantReply> reply);

    // Writes the next event (and ends the stream after "done"); false when
    // the client is gone.
    bool next(httplib::DataSink& sink);
    // The response is finished or abandoned: stores the reply unless that
    // happened already. Never throws.
    void release() noexcept;

private:
    void store_reply() noexcept;

    store::Store& store_;
    std::shared_ptr<const shop::SupportRuntime> runtime_;
    std::string session_id_;
    std::optional<shop::AssistantReply> reply_;
    std::vector<std::string> chunks_;
    std::size_t next_chunk_ = 0;
    bool handoff_sent_ = false;
    std::atomic<bool> stored_ = false;
};

}  // namespace lumora::api
