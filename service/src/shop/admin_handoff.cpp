/*
 * Carries out the staff handoff. handoff_state and handoff_state_of_callback check a state and
 * bring it to one form, and handoff_callback builds the matching address. On the store side,
 * approve_handoff parks an account and a later poll's take_handoff turns it into a session. Both
 * store calls hash the state text exactly as given with token_digest, so they find the same row
 * only when both receive the lower-cased form from handoff_state.
 */
#include "shop/admin_handoff.hpp"

#include <array>
#include <cctype>

#include "shop/admin_sessions.hpp"
#include "shop/customers.hpp"

namespace lumora::shop {
namespace {

// The number of hex digits in each group of a UUID's text form: 36 characters once the four
// hyphens are counted.
constexpr std::array<std::size_t, 5> kUuidGroups{8, 4, 4, 4, 12};
constexpr std::string_view kStateQuery = "?state=";
constexpr std::int64_t kHandoffKeepMs = std::int64_t{24} * 60 * 60 * 1000;

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<std::string> handoff_state(std::string_view text) {
    std::string state;
    std::size_t at = 0;
    // Copies while checking, e.g. "123E4567-E89B-12D3-A456-426614174000" comes back lower-cased
    // with its hyphens kept, while a missing hyphen or a short group answers nothing.
    for (std::size_t group = 0; group < kUuidGroups.size(); ++group) {
        if (group > 0) {
            if (at >= text.size() || text[at] != '-') {
                return std::nullopt;
            }
            state += '-';
            ++at;
        }
        for (std::size_t i = 0; i < kUuidGroups[group]; ++i, ++at) {
            if (at >= text.size() || !is_hex(text[at])) {
                return std::nullopt;
            }
            state += static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
        }
    }
    // Text after the last group's twelfth digit, such as "&x=1", is refused here.
    if (at != text.size()) {
        return std::nullopt;
    }
    return state;
}

std::optional<std::string> handoff_state_of_callback(std::string_view callback_url) {
    // The address must start with exactly the path, so any scheme, host or leading "//" fails at
    // this point.
    if (!callback_url.starts_with(kHandoffPath)) {
        return std::nullopt;
    }
    const std::string_view rest = callback_url.substr(kHandoffPath.size());
    if (!rest.starts_with(kStateQuery)) {
        return std::nullopt;
    }
    // Everything after "?state=" must be the UUID alone, so an extra parameter fails inside
    // handoff_state.
    return handoff_state(rest.substr(kStateQuery.size()));
}

std::string handoff_callback(std::string_view state) {
    std::string url(kHandoffPath);
    url += kStateQuery;
    url += state;
    return url;
}

bool approve_handoff(store::Database& db, std::string_view state, std::int64_t admin_id,
                     std::int64_t now) {
    store::Transaction tx(db);
    // Rows stay a day, long after any console stopped polling, so that a
    // state cannot be approved a second time while anyone might use it.
    db.prepare("DELETE FROM admin_handoffs WHERE created_at <= ?1")
        .bind_int(1, now - kHandoffKeepMs)
        .run();
    // INSERT ... SELECT inserts nothing for a missing or disabled account, and DO NOTHING skips a
    // digest already stored, so changes() is nonzero only for a fresh state and an enabled
    // account.
    db.prepare(
          "INSERT INTO admin_handoffs (state_sha256, admin_id, created_at, expires_at)"
          " SELECT ?1, id, ?3, ?4 FROM admin_accounts WHERE id = ?2 AND disabled = 0"
          " ON CONFLICT(state_sha256) DO NOTHING")
        .bind_text(1, token_digest(state))
        .bind_int(2, admin_id)
        .bind_int(3, now)
        .bind_int(4, now + kHandoffLifetimeMs)
        .run();
    const bool parked = db.changes() > 0;
    tx.commit();
    return parked;
}

std::optional<SignedIn> take_handoff(store::Database& db, std::string_view state,
                                     std::int64_t now) {
    store::Transaction tx(db);
    std::int64_t admin_id = 0;
    std::string email;
    {
        store::Statement parked = db.prepare(
            "SELECT h.admin_id, a.email FROM admin_handoffs h"
            " JOIN admin_accounts a ON a.id = h.admin_id"
            " WHERE h.state_sha256 = ?1 AND h.taken_at IS NULL AND h.expires_at > ?2"
            " AND a.disabled = 0");
        parked.bind_text(1, token_digest(state)).bind_int(2, now);
        if (!parked.step()) {
            // Nothing has been written yet when this returns, before the commit.
            return std::nullopt;
        }
        admin_id = parked.column_int(0);
        email = parked.column_text(1);
    }
    // taken_at is set in the same transaction that creates the session, so a second poll with the
    // same state finds the row taken and gets nothing.
    db.prepare("UPDATE admin_handoffs SET taken_at = ?2 WHERE state_sha256 = ?1")
        .bind_text(1, token_digest(state))
        .bind_int(2, now)
        .run();
    SignedIn done{create_admin_session(db, admin_id, now), std::move(email)};
    tx.commit();
    return done;
}

}  // namespace lumora::shop
