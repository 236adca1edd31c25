/*
 * Turns a composed assistant answer into a server-sent event stream and records it in the chat.
 * ReplyStream splits the text into pieces with split_reply. Each call of next sends one "delta"
 * event, pausing through the runtime between pieces, then an optional "handoff", then "done" with
 * needVerify, after which it ends the sink. The reply is stored at most once, either just before
 * "done" or on release, whichever comes first.
 */
#include "api/support_stream.hpp"

#include <httplib.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "shop/support_keywords.hpp"
#include "shop/support_sessions.hpp"
#include "util/log.hpp"

namespace lumora::api {
namespace {

bool write_text(httplib::DataSink& sink, const std::string& text) {
    return sink.write(text.data(), text.size());
}

}  // namespace

// Breaks are allowed after a space, a newline or any multibyte code point. Example with max 5 and
// "ab cdefg": the space sets last_break=3, the fifth code point triggers a cut at 3, giving "ab ".
// The next piece "cdefg" has no break, so it is cut hard at 8.
std::vector<std::string> split_reply(std::string_view text, std::size_t max_code_points) {
    std::vector<std::string> pieces;
    // A limit of zero is raised to one, so every piece holds at least one code point.
    max_code_points = std::max<std::size_t>(max_code_points, 1);
    std::size_t start = 0;
    std::size_t count = 0;
    std::size_t last_break = 0;  // where the piece may end; start: nowhere yet
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = shop::code_point_length(text, at);
        const char first = text[at];
        at += length;
        ++count;
        if (first == ' ' || first == '\n' || length > 1) {
            last_break = at;
        }
        if (count < max_code_points) {
            continue;
        }
        // With no break since the piece began, the cut falls right after the current code point.
        const std::size_t cut = last_break > start ? last_break : at;
        pieces.emplace_back(text.substr(start, cut - start));
        // What followed the cut starts the next piece.
        start = cut;
        // Rewinds at to the cut, so the code points after the break are counted again in the next
        // piece.
        at = cut;
        count = 0;
        last_break = start;
    }
    if (start < text.size()) {
        pieces.emplace_back(text.substr(start));
    }
    return pieces;
}

std::string sse_event(std::string_view name, const nlohmann::json& data) {
    std::string event = "event: ";
    event += name;
    event += "\ndata: ";
    // dump() escapes line breaks, so the data stays on its one line.
    event += data.dump();
    event += "\n\n";
    return event;
}

ReplyStream::ReplyStream(store::Store& store, std::shared_ptr<const shop::SupportRuntime> runtime,
                         std::string session_id, std::optional<shop::AssistantReply> reply)
    : store_(store),
      runtime_(std::move(runtime)),
      session_id_(std::move(session_id)),
      reply_(std::move(reply)) {
    if (reply_) {
        chunks_ = split_reply(reply_->text, kReplyChunkCodePoints);
    }
}

bool ReplyStream::next(httplib::DataSink& sink) {
    if (next_chunk_ < chunks_.size()) {
        // The pause comes only between pieces, never before the first.
        if (next_chunk_ > 0) {
            runtime_->between_chunks();
        }
        const std::string& piece = chunks_[next_chunk_++];
        return write_text(sink, sse_event("delta", {{"text", piece}}));
    }
    if (reply_ && reply_->handoff && !handoff_sent_) {
        handoff_sent_ = true;
        return write_text(sink, sse_event("handoff", nlohmann::json::object()));
    }
    // The reply is written before "done" is sent, so it is already stored when the client sees
    // "done".
    store_reply();
    const bool need_verify = reply_ && reply_->need_verify;
    const bool written = write_text(sink, sse_event("done", {{"needVerify", need_verify}}));
    sink.done();
    return written;
}

// Covers a response that ends before "done", such as a dropped connection.
void ReplyStream::release() noexcept { store_reply(); }

void ReplyStream::store_reply() noexcept {
    // The exchange lets only the first of next and release store. Without a planned reply, nothing
    // is stored.
    if (!reply_ || stored_.exchange(true)) {
        return;
    }
    try {
        const std::int64_t now = runtime_->clock();
        store_.with([&](store::Database& db) {
            // The session may have been deleted while the reply streamed.
            if (shop::find_support_session(db, session_id_)) {
                shop::SupportMessage message;
                message.role = "assistant";
                message.content = reply_->text;
                shop::append_support_message(db, session_id_, message, now);
            }
        });
    } catch (const std::exception& e) {
        util::log_error(std::string("storing the assistant's reply failed: ") + e.what());
    }
}

}  // namespace lumora::api
