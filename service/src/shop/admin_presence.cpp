/*
 * Builds the console's snapshot of live storefront visitors from the presence table, counting only
 * rows whose last_seen falls within kPresenceLiveMs of the supplied clock. online_presence runs a
 * totals query, then a per-country query that calls addresses_of once for each country, then a
 * per-e-mail query. Every list is ordered by count descending, with the key as tiebreak. All the
 * statements use the same `since` cutoff, so they describe the same window.
 */
#include "shop/admin_presence.hpp"

#include <string>
#include <utility>
#include <vector>

namespace lumora::shop {
namespace {

// Used only for display in place of an empty country code or ip; the raw empty code is still what
// gets passed to addresses_of, so that query matches the stored value.
constexpr std::string_view kUnknown = "unknown";

// Counts presence rows per address for one country since the cutoff. MAX(place) picks a single
// place when rows for one ip disagree, and an empty place leaves the member out. It runs once per
// country row.
wire::Value addresses_of(store::Database& db, const std::string& country, std::int64_t since) {
    store::Statement query = db.prepare(
        "SELECT ip, MAX(place), COUNT(*) AS n FROM presence"
        " WHERE last_seen >= ?1 AND geo_country = ?2 GROUP BY ip ORDER BY n DESC, ip");
    query.bind_int(1, since).bind_text(2, country);
    std::vector<wire::Value> ips;
    while (query.step()) {
        const std::string ip = query.column_text(0);
        wire::Value entry = wire::Value::object({
            {"ip", wire::Value(ip.empty() ? std::string(kUnknown) : ip)},
            {"count", wire::Value(query.column_int(2))},
        });
        if (std::string place = query.column_text(1); !place.empty()) {
            entry.set_member("place", wire::Value(std::move(place)));
        }
        ips.push_back(std::move(entry));
    }
    return wire::Value::array(std::move(ips));
}

}  // namespace

wire::Value online_presence(store::Database& db, std::int64_t now) {
    // For example, now = 1,000,000 ms gives since = 910,000, so a row last seen at 909,999 is left
    // out.
    const std::int64_t since = now - kPresenceLiveMs;
    store::Statement totals = db.prepare(
        "SELECT COUNT(*), COUNT(CASE WHEN email <> '' THEN 1 END) FROM presence"
        " WHERE last_seen >= ?1");
    totals.bind_int(1, since);
    // An aggregate with no GROUP BY yields exactly one row even over an empty table, so the step
    // result is not checked; both counts are then 0.
    totals.step();
    const std::int64_t total = totals.column_int(0);
    // A NULL email makes `email <> ''` NULL, which the CASE does not count, so such a row lands in
    // anonymous along with empty ones.
    const std::int64_t logged_in = totals.column_int(1);

    store::Statement countries = db.prepare(
        "SELECT geo_country, COUNT(*) AS n FROM presence WHERE last_seen >= ?1"
        " GROUP BY geo_country ORDER BY n DESC, geo_country");
    countries.bind_int(1, since);
    std::vector<wire::Value> by_country;
    while (countries.step()) {
        const std::string code = countries.column_text(0);
        // The raw code, possibly empty, is what keys the address query.
        by_country.push_back(wire::Value::object({
            {"country", wire::Value(code.empty() ? std::string(kUnknown) : code)},
            {"count", wire::Value(countries.column_int(1))},
            {"ips", addresses_of(db, code, since)},
        }));
    }

    // Counts presence rows per e-mail, so one address seen on two rows shows a count of 2.
    store::Statement emails = db.prepare(
        "SELECT email, COUNT(*) AS n FROM presence WHERE last_seen >= ?1 AND email <> ''"
        " GROUP BY email ORDER BY n DESC, email");
    emails.bind_int(1, since);
    std::vector<wire::Value> by_email;
    while (emails.step()) {
        by_email.push_back(wire::Value::object({
            {"email", wire::Value(emails.column_text(0))},
            {"count", wire::Value(emails.column_int(1))},
        }));
    }
    // anonymous is derived rather than queried: 12 live rows, 5 of them with an e-mail, gives 7.
    return wire::Value::object({
        {"available", wire::Value(true)},
        {"total", wire::Value(total)},
        {"loggedIn", wire::Value(logged_in)},
        {"anonymous", wire::Value(total - logged_in)},
        {"byCountry", wire::Value::array(std::move(by_country))},
        {"byEmail", wire::Value::array(std::move(by_email))},
    });
}

}  // namespace lumora::shop
