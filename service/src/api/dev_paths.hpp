// Development-only paths, mounted only when the service runs with --demo:
// they let a developer or a browser test act as a signed-in customer and see
// what the presence heartbeat stored, without mail or a console.
//
//   POST /api/dev/customer-session {"email": "..."} → {"sessionToken": "<64 hex>"}
//       (the customer is created when absent)
//   GET  /api/dev/presence → {"visitors": [{visitorId, email, path, lat, lng,
//       geoCountry, place, lastSeen}, ...]}, most recently seen first
//   POST /api/dev/app-release {"version", "versions", "downloads", "notes"}
//       → the record /api/app/version answers from now on (see
//       offer_release), so a tester can offer a newer client
#pragma once

#include <cstddef>

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

inline constexpr std::size_t kMaxDevBodyBytes = std::size_t{4} * 1024;
// Release notes run longer than the other development bodies.
inline constexpr std::size_t kMaxReleaseBodyBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kDevPresenceLimit = 500;

// The store must outlive the server.
void mount_dev_paths(PathTable& server, store::Store& store);

}  // namespace lumora::api
