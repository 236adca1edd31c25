// Signing staff in from another window. The console makes a random state
// (a UUID), opens the sign-in page with a callback address that carries it,
// and polls with the state until a session waits under it. Whoever approves
// the sign-in parks the chosen account under the state; the console's next
// poll takes a fresh session for it.
//
// A state is good for one approval and one session, and only for five
// minutes. The store keeps only its digest: a copy of the store does not
// tell anyone which state to poll with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shop/sign_in.hpp"
#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kHandoffLifetimeMs = std::int64_t{5} * 60 * 1000;
inline constexpr std::string_view kHandoffPath = "/api/admin/lark-handoff";

// A UUID in its usual text form (8-4-4-4-12 hexadecimal digits, either
// case), lower-cased; nothing for anything else.
std::optional<std::string> handoff_state(std::string_view text);

// The state of a callback address of exactly the form
// "/api/admin/lark-handoff?state=<uuid>": a path on this service and
// nothing else. Any other address (absolute, scheme-relative, another path,
// more parameters) is refused, so the sign-in page can never be used to send
// someone elsewhere.
std::optional<std::string> handoff_state_of_callback(std::string_view callback_url);

// The callback address for a state, as handoff_state_of_callback accepts it.
std::string handoff_callback(std::string_view state);

// Parks the account under a new state; false when the state was seen
// before (approved already, whether or not its session was taken) or the
// account may not sign in. One transaction.
bool approve_handoff(store::Database& db, std::string_view state, std::int64_t admin_id,
                     std::int64_t now);

// The session parked under the state, once: a later call, a call after the
// five minutes, or a call for a state never approved answers nothing. One
// transaction.
std::optional<SignedIn> take_handoff(store::Database& db, std::string_view state, std::int64_t now);

}  // namespace lumora::shop
