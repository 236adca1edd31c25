/*
 * Sends one chat-completions request over curl and turns the reply into a ChatResult. Without
 * stream, the whole body is collected and parse_completion reads it. With stream, a StreamParser
 * is fed each chunk as it arrives and appends text and usage into the same result the call
 * returns. receive is the curl write callback that joins the two paths: it enforces the reply size
 * cap and times the first chunk. A failure comes back as a result with ok false and an error text.
 */
#include "shop/ai_client.hpp"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>

#include "util/text.hpp"

namespace lumora::shop {
namespace {

// A missing or non-integer count reads as 0.
std::int64_t count_of(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Without a usage object, the counts stay as they were. In a stream, each event that carries usage
// overwrites them, so the last one wins.
void read_usage(const nlohmann::json& body, ChatResult& result) {
    const auto usage = body.find("usage");
    if (usage == body.end() || !usage->is_object()) {
        return;
    }
    result.input_tokens = count_of(*usage, "prompt_tokens");
    result.output_tokens = count_of(*usage, "completion_tokens");
    const auto details = usage->find("prompt_tokens_details");
    if (details != usage->end() && details->is_object()) {
        result.cache_read_tokens = count_of(*details, "cached_tokens");
    }
}

// The text at choices[0].<part>.content, if it is text.
std::optional<std::string> choice_text(const nlohmann::json& body, const char* part) {
    const auto choices = body.find("choices");
    if (choices == body.end() || !choices->is_array() || choices->empty()) {
        return std::nullopt;
    }
    const nlohmann::json& first = choices->front();
    if (!first.is_object() || !first.contains(part) || !first[part].is_object()) {
        return std::nullopt;
    }
    const auto content = first[part].find("content");
    if (content == first[part].end() || !content->is_string()) {
        return std::nullopt;
    }
    return content->get<std::string>();
}

ChatResult failed(std::string why) {
    ChatResult result;
    result.error = std::move(why);
    return result;
}

struct Transfer {
    std::string body;
    bool too_large = false;
    bool stream = false;
    std::optional<StreamParser> parser;
    std::chrono::steady_clock::time_point started;
    ChatResult* result = nullptr;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The body is appended even while streaming, so the cap covers streamed replies as well.
    if (transfer->body.size() + bytes > kMaxChatReplyBytes) {
        transfer->too_large = true;
        return 0;  // curl stops with a write error
    }
    transfer->body.append(data, bytes);
    if (transfer->parser) {
        // Set at the first chunk of bytes, whether or not that chunk carries text, and only in
        // stream mode.
        if (!transfer->result->first_token_ms) {
            transfer->result->first_token_ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - transfer->started)
                    .count();
        }
        transfer->parser->feed({data, bytes});
    }
    return bytes;
}

class CurlChatClient final : public ChatClient {
public:
    ChatResult complete(const ChatRequest& request) const override {
        static std::once_flag init;
        // curl_global_init is not thread-safe and must run before any handle is made, so it runs
        // once for the whole process.
        std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        ChatResult result;
        const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                       curl_easy_cleanup);
        if (!curl) {
            result.error = "curl unavailable";
            return result;
        }
        std::string url = request.base_url;
        // Trailing slashes are stripped, so a base ending in /v1/ and one ending in /v1 both lead
        // to /v1/chat/completions.
        while (url.ends_with('/')) {
            url.pop_back();
        }
        url += "/chat/completions";
        nlohmann::json messages = nlohmann::json::array();
        for (const ChatMessage& m : request.messages) {
            messages.push_back({{"role", m.role}, {"content", m.content}});
        }
        nlohmann::json payload{
            {"model", request.model}, {"messages", messages}, {"stream", request.stream}};
        if (request.stream) {
            payload["stream_options"] = {{"include_usage", true}};
        }
        const std::string body = payload.dump();
        const std::string auth = "Authorization: Bearer " + request.api_key;
        curl_slist* raw = curl_slist_append(nullptr, "Content-Type: application/json");
        raw = curl_slist_append(raw, auth.c_str());
        const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
            raw, curl_slist_free_all);
        Transfer transfer;
        transfer.started = std::chrono::steady_clock::now();
        transfer.result = &result;
        if (request.stream) {
            transfer.parser.emplace(result, request.on_delta);
        }
        CURL* handle = curl.get();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        // Limits the request to HTTP and HTTPS, whatever scheme the stored base URL names.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
        // Keeps curl from using signals for its time-outs, which a multi-threaded server needs.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kChatConnectTimeoutSeconds);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, kChatTimeoutSeconds);
        const CURLcode code = curl_easy_perform(handle);
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // Checked before the curl code, because the cut-off also shows up as a write error and the
        // size is the clearer reason.
        if (transfer.too_large) {
            return failed("reply larger than 2 MiB");
        }
        if (code != CURLE_OK) {
            return failed(curl_easy_strerror(code));
        }
        if (status < 200 || status >= 300) {
            return failed("HTTP " + std::to_string(status));
        }
        if (!request.stream) {
            return parse_completion(transfer.body);
        }
        // A stream counts as answered if it reached [DONE] or produced any text; a [DONE] with no
        // text is ok with an empty answer.
        result.ok = transfer.parser->done() || !result.text.empty();
        if (!result.ok) {
            result.error = "stream ended without text";
        }
        return result;
    }
};

}  // namespace

std::shared_ptr<const ChatClient> curl_chat_client() { return std::make_shared<CurlChatClient>(); }

ChatResult parse_completion(std::string_view body) {
    ChatResult result;
    // With exceptions off, bad JSON parses to a discarded value, which then fails the object
    // check.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object()) {
        result.error = "reply is not JSON";
        return result;
    }
    const std::optional<std::string> text = choice_text(parsed, "message");
    // Text that is only whitespace counts as none, but text that is kept is returned untrimmed.
    if (!text || util::trimmed(*text).empty()) {
        result.error = "reply has no text";
        return result;
    }
    result.ok = true;
    result.text = *text;
    read_usage(parsed, result);
    return result;
}

void StreamParser::feed(std::string_view bytes) {
    // Chunks can split lines anywhere. The tail after the last newline stays in pending_ until a
    // later chunk completes it, and a final line with no newline is never read.
    pending_.append(bytes);
    for (std::size_t end = pending_.find('\n'); end != std::string::npos;
         end = pending_.find('\n')) {
        std::string text = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        line(util::trimmed(text));
    }
}

void StreamParser::line(std::string_view text) {
    if (!text.starts_with("data:")) {
        return;  // comments, event names and blank separators
    }
    // Skips the five bytes of the prefix, then trims the rest so that both data:{...} and data:
    // {...} parse.
    const std::string_view data = util::trimmed(text.substr(5));
    if (data == "[DONE]") {
        done_ = true;
        return;
    }
    const nlohmann::json event = nlohmann::json::parse(data, nullptr, false);
    if (!event.is_object()) {
        return;
    }
    read_usage(event, result_);
    // Empty pieces are not appended or passed on, so on_delta never receives an empty string.
    if (const std::optional<std::string> piece = choice_text(event, "delta");
        piece && !piece->empty()) {
        result_.text += *piece;
        if (on_delta_) {
            on_delta_(*piece);
        }
    }
}

}  // namespace lumora::shop
