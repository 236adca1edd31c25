// The demo customer of a --demo run: an account with a password, a balance,
// its movements and a history of orders in every state, so that the account
// pages have something to show (and more than one page of it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/store.hpp"

namespace lumora::shop {

inline constexpr std::string_view kDemoCustomerEmail = "demo@lumora.example";

struct DemoCredentials {
    std::string email;
    std::string password;
};

// Writes the demo customer over the demo catalogue (its products must be in
// the store) with a password made up now, and answers the credentials, which
// exist nowhere else: the caller shows them once. Nothing is written, and
// nothing answered, when the customer already exists.
std::optional<DemoCredentials> seed_demo_customer(store::Store& store, std::int64_t now);

}  // namespace lumora::shop
