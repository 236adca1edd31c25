// One call to a chat-completions API in the OpenAI wire format:
//
//   POST <baseURL>/chat/completions  Authorization: Bearer <key>
//   {model, messages: [{role, content}], stream}
//
// answered by {choices: [{message: {content}}], usage: {prompt_tokens,
// completion_tokens, prompt_tokens_details: {cached_tokens}}}, or with
// stream: true by server-sent events whose data lines carry
// {choices: [{delta: {content}}]} and end with "data: [DONE]".
//
// The client is an interface so the fail-over caller can be driven without
// a network; curl_chat_client() is the real one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::shop {

// A reply larger than this is cut off and counts as a failure.
inline constexpr std::size_t kMaxChatReplyBytes = std::size_t{2} * 1024 * 1024;
inline constexpr long kChatConnectTimeoutSeconds = 10;
inline constexpr long kChatTimeoutSeconds = 60;

struct ChatMessage {
    std::string role;  // "system", "user" or "assistant"
    std::string content;
};

struct ChatRequest {
    std::string base_url;
    std::string api_key;
    std::string model;
    std::vector<ChatMessage> messages;
    bool stream = false;
    // With stream: each piece of text as it arrives.
    std::function<void(std::string_view)> on_delta;
};

struct ChatResult {
    bool ok = false;
    std::string text;
    std::string error;  // why it failed, never holding the key
    std::int64_t input_tokens = 0;
    std::int64_t output_tokens = 0;
    std::int64_t cache_read_tokens = 0;
    std::optional<std::int64_t> first_token_ms;
};

class ChatClient {
public:
    virtual ~ChatClient() = default;
    virtual ChatResult complete(const ChatRequest& request) const = 0;
};

std::shared_ptr<const ChatClient> curl_chat_client();

// The reply of a call without stream; ok only with text in the first choice.
ChatResult parse_completion(std::string_view body);

// Feeds server-sent event bytes in as they come; text and usage pile up in
// the result, each text piece also goes to on_delta.
class StreamParser {
public:
    explicit StreamParser(ChatResult& result, std::function<void(std::string_view)> on_delta)
        : result_(result), on_delta_(std::move(on_delta)) {}
    void feed(std::string_view bytes);
    bool done() const { return done_; }

private:
    void line(std::string_view text);

    ChatResult& result_;
    std::function<void(std::string_view)> on_delta_;
    std::string pending_;
    bool done_ = false;
};

}  // namespace lumora::shop
