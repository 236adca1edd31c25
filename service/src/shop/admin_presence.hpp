// Who is on the storefront now, for the console: the visitors whose presence
// heartbeat (POST /api/presence, every 30 s or so from each open page) was
// heard within the live window.
//
//   online_presence → {available: true, total, loggedIn, anonymous,
//       byCountry: [{country, count, ips: [{ip, place?, count}]}],
//       byEmail: [{email, count}]}
//
// Countries, addresses and e-mails are listed busiest first; a visitor
// without a known region counts under "unknown", one without an address
// under the ip "unknown".
#pragma once

#include <cstdint>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// A little over two heartbeats (the page reports every 30 s), so one late
// report does not make a visitor blink out.
inline constexpr std::int64_t kPresenceLiveMs = 90'000;

wire::Value online_presence(store::Database& db, std::int64_t now);

}  // namespace lumora::shop
