/*
 * Runs one AI request through a chain of providers until one returns text, and writes a usage row
 * for each provider it attempts. chain_for orders the providers. resting and note_outcome keep
 * failure counts and cooldowns in a mutex-guarded map that every call on the same caller shares.
 * ask ties these together. The store is taken only to read the chain and to write each row, never
 * across a network call.
 */
#include "shop/ai_caller.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "shop/ai_module_config.hpp"
#include "shop/ai_providers.hpp"
#include "shop/ai_usage.hpp"
#include "store/store.hpp"

namespace lumora::shop {
namespace {

constexpr std::int64_t kSecondMs = 1000;
constexpr std::size_t kMaxTaskBytes = 500;

// The providers to try, in order.
std::vector<AiProvider> chain_for(store::Database& db, std::string_view source) {
    std::vector<AiProvider> chain = load_providers(db);
    // Disabled providers are dropped before the assignment is applied, so a group assigned to a
    // disabled provider gets the plain order.
    std::erase_if(chain, [](const AiProvider& p) { return !p.enabled; });
    const std::string assigned = assigned_provider(db, source);
    if (!assigned.empty()) {
        // The provider with the assigned name moves to the front, and the rest keep the order
        // load_providers gave; a name that matches none leaves the order unchanged.
        std::stable_partition(chain.begin(), chain.end(),
                              [&](const AiProvider& p) { return p.name == assigned; });
    }
    return chain;
}

std::string new_run_id(std::string_view source, std::int64_t now) {
    // The counter is shared by every call in the process, so two runs of one source in the same
    // millisecond still differ, e.g. support-1000-1 and support-1000-2.
    static std::atomic<std::uint64_t> counter{0};
    return std::string(source) + "-" + std::to_string(now) + "-" + std::to_string(++counter);
}

// At most max bytes of the text, cut before a character, never inside one.
std::string utf8_prefix(const std::string& text, std::size_t max) {
    if (text.size() <= max) {
        return text;
    }
    std::size_t cut = max;
    // A byte of the form 10xxxxxx continues a character, so stepping back past such bytes lands on
    // a character's first byte. For example, with max 4 and a 3-byte character at bytes 3 to 5,
    // the cut lands at 3.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return text.substr(0, cut);
}

std::string prompt_json(const std::vector<ChatMessage>& messages) {
    nlohmann::json list = nlohmann::json::array();
    for (const ChatMessage& m : messages) {
        list.push_back({{"role", m.role}, {"content", m.content}});
    }
    return list.dump();
}

}  // namespace

AiCaller::AiCaller(store::Store& store, std::shared_ptr<const ChatClient> client,
                   std::function<std::int64_t()> clock)
    : store_(store), client_(std::move(client)), clock_(std::move(clock)) {}

bool AiCaller::resting(std::int64_t provider_id, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    const auto it = health_.find(provider_id);
    return it != health_.end() && now < it->second.resting_until;
}

void AiCaller::note_outcome(std::int64_t provider_id, bool ok, std::int64_t max_failures,
                            std::int64_t cooldown_seconds) {
    const std::lock_guard lock(mutex_);
    Health& health = health_[provider_id];
    if (ok) {
        health.failures = 0;
        return;
    }
    // With maxFailures 3 and cooldown 60 s, the third failure in a row rests the provider for
    // 60000 ms and resets the count, so after the rest it gets three tries again. A maxFailures of
    // 0 or less rests it on every failure.
    if (++health.failures >= max_failures) {
        health.failures = 0;
        health.resting_until = clock_() + cooldown_seconds * kSecondMs;
    }
}

std::optional<AiAnswer> AiCaller::ask(const AiRequest& request) {
    const std::vector<AiProvider> chain =
        store_.with([&](store::Database& db) { return chain_for(db, request.source); });
    const std::string run_id = new_run_id(request.source, clock_());
    const std::string prompt = prompt_json(request.messages);
    std::int64_t step = 0;
    // Once a stream has handed text on, another provider's answer would be
    // spliced onto it: such a failure ends the chain.
    bool delivered = false;
    std::function<void(std::string_view)> on_delta;
    if (request.on_delta) {
        on_delta = [&](std::string_view piece) {
            delivered = true;
            request.on_delta(piece);
        };
    }
    for (const AiProvider& provider : chain) {
        if (resting(provider.id, clock_())) {
            continue;
        }
        UsageRow row;
        row.run_id = run_id;
        row.task = utf8_prefix(request.task, kMaxTaskBytes);
        row.source = request.source;
        row.created_at = clock_();
        // step counts attempts within the run, including those refused for format or model, but
        // not resting providers that were skipped.
        row.steps = ++step;
        row.source_ip = request.source_ip;
        row.provider = provider.name;
        row.model = provider.models.empty() ? std::string() : provider.models.front();
        row.currency = provider.currency;
        row.step_prompt = prompt;
        ChatResult result;
        // A wrong format or a missing model ends the attempt without a call and leaves health
        // untouched, but it still writes a usage row marked error.
        if (provider.format != "openai") {
            result.error = "Anthropic 格式的供应商暂不支持调用";
        } else if (row.model.empty()) {
            result.error = "供应商没有配置模型";
        } else {
            const auto started = std::chrono::steady_clock::now();
            result = client_->complete({provider.base_url, provider.api_key, row.model,
                                        request.messages, request.stream, on_delta});
            row.duration_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - started)
                                  .count();
            // Only a failed call says something about the provider's health.
            note_outcome(provider.id, result.ok, provider.max_failures, provider.cooldown_seconds);
        }
        row.status = result.ok ? kUsageSuccess : kUsageError;
        row.input_tokens = result.input_tokens;
        row.output_tokens = result.output_tokens;
        row.cache_read_tokens = result.cache_read_tokens;
        row.first_token_ms = result.first_token_ms;
        if (!result.ok) {
            row.error = result.error;
        }
        // No price list is kept per model, so a call costs 0 of its currency.
        row.cost_micros = 0;
        store_.with([&](store::Database& db) { record_usage(db, row); });
        if (result.ok) {
            return AiAnswer{std::move(result.text), provider.name, row.model};
        }
        // A failure after text was streamed stops the chain; a failure before any delta falls
        // through to the next provider.
        if (delivered) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace lumora::shop
