/*
 * Takes the storefront's JSON heartbeat, validates it and upserts one presence row per visitor.
 * The path handler rejects oversized bodies and then calls parse_presence_report. That function
 * throws PresenceRejected only for a body that is not a JSON object or has an invalid visitorId;
 * any other bad field is left empty. bounded_text, built on sequence_length, decode and
 * is_control, cleans every free-text value into valid UTF-8 without control characters.
 * record_presence writes the row and prunes old visitors in the same call, and recent_visitors
 * reads rows back using the column order read_visitor expects.
 */
#include "api/presence.hpp"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "shop/customers.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

// Example: "abc_1-Z" passes; "a b", "" and a 65-character id fail.
bool is_visitor_id(std::string_view id) {
    return !id.empty() && id.size() <= kMaxVisitorIdChars &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

bool is_country_code(std::string_view code) {
    return code.size() == 2 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The member's text, or nothing when it is absent or not text.
std::optional<std::string_view> text_member(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return std::string_view(it->get_ref<const std::string&>());
}

// The bounds are inclusive and non-finite values are refused: lat 90 passes, 90.5 or NaN yields
// nothing. A number given as a string also yields nothing.
std::optional<double> degrees(const nlohmann::json& object, const char* name, double limit) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number()) {
        return std::nullopt;
    }
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < -limit || value > limit) {
        return std::nullopt;
    }
    return value;
}

// A position needs both coordinates; without either one, the whole position is dropped, and
// geoCountry and place are ignored as well.
std::optional<PresencePosition> position_of(const nlohmann::json& body) {
    const std::optional<double> lat = degrees(body, "lat", 90);
    const std::optional<double> lng = degrees(body, "lng", 180);
    if (!lat || !lng) {
        return std::nullopt;
    }
    PresencePosition position{*lat, *lng, {}, {}};
    if (const auto code = text_member(body, "geoCountry"); code && is_country_code(*code)) {
        position.geo_country = *code;
    }
    if (const auto place = text_member(body, "place")) {
        position.place = bounded_text(*place, kMaxPlaceChars);
    }
    return position;
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot
// start one.
std::size_t sequence_length(unsigned char lead) {
    // Lead bytes from 0x80 to 0xBF are continuation bytes, and 0xF8 and above are never valid
    // UTF-8 leads; both return 0 here.
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0U) == 0xC0U) {
        return 2;
    }
    if ((lead & 0xF0U) == 0xE0U) {
        return 3;
    }
    if ((lead & 0xF8U) == 0xF0U) {
        return 4;
    }
    return 0;
}

// The code point of a complete, shortest-form sequence, or nothing.
std::optional<char32_t> decode(std::string_view bytes) {
    // Precondition: bytes holds 1 to 4 bytes, sized by sequence_length, because n indexes these
    // tables. kSmallest rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Example:
    // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    static constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
    static constexpr std::array<unsigned, 5> kLeadBits{0, 0x7F, 0x1F, 0x0F, 0x07};
    const std::size_t n = bytes.size();
    char32_t cp = static_cast<unsigned char>(bytes[0]) & kLeadBits[n];
    for (std::size_t i = 1; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        cp = (cp << 6U) | (c & 0x3FU);
    }
    // Surrogates and values above U+10FFFF are not valid scalar values, so they are refused even
    // when the bytes are well shaped.
    if (cp < kSmallest[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return std::nullopt;
    }
    return cp;
}

// Covers C0 controls, DEL and the C1 range, so tabs and newlines are dropped too.
bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// Column indexes follow the SELECT in recent_visitors; both must change together. Coordinates are
// set only when both are non-null.
VisitorRecord read_visitor(const store::Statement& row) {
    VisitorRecord v;
    v.visitor_id = row.column_text(0);
    v.email = row.column_text(1);
    v.path = row.column_text(2);
    if (!row.column_is_null(3) && !row.column_is_null(4)) {
        v.lat = row.column_double(3);
        v.lng = row.column_double(4);
    }
    v.geo_country = row.column_text(5);
    v.place = row.column_text(6);
    v.user_agent = row.column_text(7);
    v.ip = row.column_text(8);
    v.first_seen = row.column_int(9);
    v.last_seen = row.column_int(10);
    return v;
}

}  // namespace

// Dropped controls do not count toward max_chars. Example with max_chars 2: "a\x01bc" gives "ab",
// and a lone 0xC3 at the end is skipped because i + n passes the end.
std::string bounded_text(std::string_view text, std::size_t max_chars) {
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size() && chars < max_chars) {
        const std::size_t n = sequence_length(static_cast<unsigned char>(text[i]));
        const std::optional<char32_t> cp =
            n == 0 || i + n > text.size() ? std::nullopt : decode(text.substr(i, n));
        if (!cp) {
            ++i;  // a stray byte: skip it and resynchronise on the next one
            continue;
        }
        if (!is_control(*cp)) {
            out.append(text.substr(i, n));
            ++chars;
        }
        i += n;
    }
    return out;
}

PresenceReport parse_presence_report(std::string_view body) {
    // Parsing with exceptions off turns malformed JSON into a discarded value instead of a throw.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        throw PresenceRejected("请求体必须是 JSON 对象");
    }
    PresenceReport report;
    const auto visitor_id = text_member(parsed, "visitorId");
    if (!visitor_id || !is_visitor_id(*visitor_id)) {
        throw PresenceRejected("visitorId 无效");
    }
    report.visitor_id = *visitor_id;
    // An implausible e-mail is dropped silently and the report is still accepted.
    if (const auto email = text_member(parsed, "email")) {
        std::string normal = shop::normalize_email(*email);
        if (shop::is_plausible_email(normal)) {
            report.email = std::move(normal);
        }
    }
    if (const auto path = text_member(parsed, "path")) {
        report.path = bounded_text(*path, kMaxPathChars);
    }
    report.position = position_of(parsed);
    return report;
}

void record_presence(store::Database& db, const PresenceReport& report, std::string_view user_agent,
                     std::string_view ip, std::int64_t now) {
    // ?10 fills both first_seen and last_seen on insert; the update never touches first_seen.
    // Email and path are always overwritten, even with empty text. When the report has no lat, the
    // stored country and place are kept alongside the kept coordinates.
    store::Statement upsert = db.prepare(
        "INSERT INTO presence (visitor_id, email, path, lat, lng, geo_country, place,"
        " user_agent, ip, first_seen, last_seen)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)"
        " ON CONFLICT(visitor_id) DO UPDATE SET"
        " email = excluded.email, path = excluded.path,"
        " lat = coalesce(excluded.lat, presence.lat),"
        " lng = coalesce(excluded.lng, presence.lng),"
        " geo_country = CASE WHEN excluded.lat IS NULL THEN presence.geo_country"
        " ELSE excluded.geo_country END,"
        " place = CASE WHEN excluded.lat IS NULL THEN presence.place ELSE excluded.place END,"
        " user_agent = excluded.user_agent, ip = excluded.ip, last_seen = excluded.last_seen");
    upsert.bind_text(1, report.visitor_id).bind_text(2, report.email).bind_text(3, report.path);
    if (report.position) {
        upsert.bind_double(4, report.position->lat)
            .bind_double(5, report.position->lng)
            .bind_text(6, report.position->geo_country)
            .bind_text(7, report.position->place);
    } else {
        // The empty strings only take effect on a first insert; on conflict, the CASE branches
        // keep the stored values.
        upsert.bind_null(4).bind_null(5).bind_text(6, "").bind_text(7, "");
    }
    upsert.bind_text(8, user_agent).bind_text(9, ip).bind_int(10, now).run();

    // Runs on every report, so pruning happens without a separate job; a row exactly at the cutoff
    // survives because the comparison is strict.
    db.prepare("DELETE FROM presence WHERE last_seen < ?1")
        .bind_int(1, now - kPresenceRetentionMs)
        .run();
}

std::vector<VisitorRecord> recent_visitors(store::Database& db, std::int64_t since,
                                           std::size_t limit) {
    // visitor_id breaks ties on last_seen, so equal timestamps always come back in the same order.
    store::Statement query = db.prepare(
        "SELECT visitor_id, email, path, lat, lng, geo_country, place, user_agent, ip,"
        " first_seen, last_seen FROM presence WHERE last_seen >= ?1"
        " ORDER BY last_seen DESC, visitor_id LIMIT ?2");
    query.bind_int(1, since).bind_int(2, static_cast<std::int64_t>(limit));
    std::vector<VisitorRecord> visitors;
    while (query.step()) {
        visitors.push_back(read_visitor(query));
    }
    return visitors;
}

void mount_presence(PathTable& server, store::Store& store) {
    server.Post("/api/presence", [&store](const httplib::Request& req, httplib::Response& res) {
        // Checked before parsing, so an oversized body is never parsed.
        if (req.body.size() > kMaxPresenceBodyBytes) {
            write_json_error(res, 413, "请求体过大");
            return;
        }
        PresenceReport report;
        try {
            report = parse_presence_report(req.body);
        } catch (const PresenceRejected& e) {
            write_json_error(res, 400, e.what());
            return;
        }
        const std::string user_agent =
            bounded_text(req.get_header_value("User-Agent"), kMaxUserAgentChars);
        store.with([&](store::Database& db) {
            record_presence(db, report, user_agent, req.remote_addr, shop::now_ms());
        });
        // Success sends 204 with no body.
        res.status = 204;
    });
}

}  // namespace lumora::api
