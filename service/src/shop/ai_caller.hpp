// Asks the enabled providers in turn until one answers.
//
// The chain is the enabled providers by priority (then id), with the one
// assigned to the request's feature moved to the front. A provider resting
// after too many failures is skipped until its cooldown has passed. A
// failure (no connection, time-out, non-2xx, a reply without text) counts
// toward the provider's maxFailures; reaching it starts the rest and clears
// the count, and a success clears it too. Every attempt writes a usage row;
// a resting provider is not attempted and writes none.
//
// Only the OpenAI wire format is spoken: a provider stored with the
// Anthropic format is not called, and its turn is logged as an error.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shop/ai_client.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::shop {

inline constexpr std::string_view kNoAiService = "没有可用的 AI 服务";

struct AiRequest {
    std::string source;  // the feature, as the usage panel names it ("support")
    std::string task;    // what the history shows for the call
    std::vector<ChatMessage> messages;
    std::optional<std::string> source_ip;
    bool stream = false;
    std::function<void(std::string_view)> on_delta;
};

struct AiAnswer {
    std::string text;
    std::string provider;
    std::string model;
};

class AiCaller {
public:
    // The store must outlive the caller; clock gives milliseconds since the
    // epoch (tests move it by hand).
    AiCaller(store::Store& store, std::shared_ptr<const ChatClient> client,
             std::function<std::int64_t()> clock);

    // The first answer, or nothing when no provider gave one. Never called
    // while the store is held.
    std::optional<AiAnswer> ask(const AiRequest& request);

private:
    struct Health {
        std::int64_t failures = 0;
        std::int64_t resting_until = 0;
    };

    bool resting(std::int64_t provider_id, std::int64_t now);
    void note_outcome(std::int64_t provider_id, bool ok, std::int64_t max_failures,
                      std::int64_t cooldown_seconds);

    store::Store& store_;
    std::shared_ptr<const ChatClient> client_;
    std::function<std::int64_t()> clock_;
    std::mutex mutex_;
    std::map<std::int64_t, Health> health_;
};

}  // namespace lumora::shop
