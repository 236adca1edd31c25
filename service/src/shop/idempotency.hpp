// Answers kept per Idempotency-Key, so that a request the page repeats (a
// double click, a retry after a lost answer) gets the first answer again and
// is never carried out twice.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::size_t kMaxIdempotencyKeyChars = 128;

// 1 to 128 visible ASCII characters (no spaces, no control characters).
bool is_idempotency_key(std::string_view key);

struct KeptAnswer {
    std::string fingerprint;  // what the first request asked for
    int status = 0;
    std::string body;
};

// An answer of a plain path: its status and JSON body.
struct PlainAnswer {
    int status = 200;
    nlohmann::json body;
};

// The kept answer for a request that repeats it, or 422 when the key was
// first used for a different request (its answer belongs to that one).
PlainAnswer replay(const KeptAnswer& kept, std::string_view fingerprint);

// The answer kept for the key within its scope (a customer, a buyer's
// address), if any.
std::optional<KeptAnswer> kept_answer(store::Database& db, std::string_view scope,
                                      std::string_view key);

// Keeps the answer, inside the transaction that did the work. Throws
// store::StoreError when the key is already taken in the scope: the caller's
// transaction then rolls back and the first answer stands.
void keep_answer(store::Database& db, std::string_view scope, std::string_view key,
                 const KeptAnswer& answer, std::int64_t now);

}  // namespace lumora::shop
