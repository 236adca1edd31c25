// POST /api/presence: the storefront's heartbeat of who is on which page and
// roughly where. Every field is checked and bounded before it is stored; a
// field that is merely odd (an e-mail that is no address, a position out of
// range) is dropped, and only a report that cannot be tied to a visitor is
// refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

inline constexpr std::size_t kMaxPresenceBodyBytes = std::size_t{8} * 1024;
inline constexpr std::size_t kMaxVisitorIdChars = 64;
inline constexpr std::size_t kMaxPathChars = 512;
inline constexpr std::size_t kMaxPlaceChars = 200;
inline constexpr std::size_t kMaxUserAgentChars = 300;
// Visitors not seen for this long are forgotten, so that made-up visitor ids
// cannot pile up.
inline constexpr std::int64_t kPresenceRetentionMs = std::int64_t{7} * 24 * 60 * 60 * 1000;

struct PresencePosition {
    double lat = 0;
    double lng = 0;
    std::string geo_country;  // two capital letters or empty
    std::string place;
};

struct PresenceReport {
    std::string visitor_id;
    std::string email;  // normalised; empty when absent or not an address
    std::string path;
    std::optional<PresencePosition> position;
};

// A report that cannot be stored; what() is the message for the caller.
class PresenceRejected : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a report body (a JSON object). Throws PresenceRejected when the body
// is not a JSON object or visitorId is not 1 to 64 of A-Z, a-z, 0-9, "_" and
// "-".
PresenceReport parse_presence_report(std::string_view body);

// Well-formed UTF-8 of at most max_chars characters: invalid bytes and control
// characters are dropped, and longer text is cut on a character boundary.
std::string bounded_text(std::string_view text, std::size_t max_chars);

struct VisitorRecord {
    std::string visitor_id;
    std::string email;
    std::string path;
    std::optional<double> lat;
    std::optional<double> lng;
    std::string geo_country;
    std::string place;
    std::string user_agent;
    std::string ip;
    std::int64_t first_seen = 0;
    std::int64_t last_seen = 0;
};

// Inserts or refreshes the visitor's row: last_seen becomes now, first_seen
// stays, and a report without a position keeps the stored one. Also forgets
// visitors older than kPresenceRetentionMs.
void record_presence(store::Database& db, const PresenceReport& report, std::string_view user_agent,
                     std::string_view ip, std::int64_t now);

// Visitors seen at or after `since`, most recently seen first.
std::vector<VisitorRecord> recent_visitors(store::Database& db, std::int64_t since,
                                           std::size_t limit);

// The store must outlive the server.
void mount_presence(PathTable& server, store::Store& store);

}  // namespace lumora::api
