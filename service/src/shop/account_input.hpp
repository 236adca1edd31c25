// What the customer-account procedures read from their input, checked once
// here: the store, the session token and the customer behind it, addresses
// and locales. Every refusal is an rpc::Error whose message the page shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rpc/input_reader.hpp"
#include "rpc/router.hpp"
#include "shop/customers.hpp"
#include "store/store.hpp"

namespace lumora::shop {

// Generous next to the 64 characters a real token has; anything longer is
// not a token of ours and is refused before it is hashed.
inline constexpr std::size_t kMaxTokenChars = 256;

// Throws std::logic_error when the endpoint was mounted without a store.
store::Store& store_of(const rpc::Context& ctx);

// The sessionToken field: text, possibly empty (the page's signed-out
// state). BAD_REQUEST when missing or not text.
std::string session_token_of(const rpc::InputReader& in);

// The customer behind the token; UNAUTHORIZED for an empty, unknown or
// expired one.
Customer signed_in_customer(store::Store& store, std::string_view token, std::int64_t now);

// The field as a normalised, plausible address; BAD_REQUEST otherwise.
std::string email_of(const rpc::InputReader& in, std::string_view field);

// "zh", "en", "ja" or "ko"; anything else (or nothing) is "zh".
std::string locale_of(const rpc::InputReader& in);

}  // namespace lumora::shop
