// What the chat's procedures and paths share at run time besides the store:
// the clock, and the pace at which the assistant's reply is streamed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "shop/orders_runtime.hpp"

namespace lumora::shop {

class AiCaller;

// Long enough that a person sees the reply arrive piece by piece, short
// enough that a reply of a few sentences is there within a second or two.
inline constexpr std::chrono::milliseconds kReplyChunkPause{80};

struct SupportRuntime {
    // Milliseconds since the epoch; tests move it by hand.
    std::function<std::int64_t()> clock = system_now_ms;
    // Runs before every piece of a streamed reply but the first, on the
    // thread writing the stream (never while the store is held). Tests
    // replace it to hold a stream at a known point.
    std::function<void()> between_chunks = [] { std::this_thread::sleep_for(kReplyChunkPause); };
    // The configured AI providers, asked before the scripted rules answer
    // (shop/support_ai.hpp); without it the rules answer alone.
    std::shared_ptr<AiCaller> ai;
};

}  // namespace lumora::shop
