// Staff changes to logical variants and their members. Each function runs
// in one transaction and throws rpc::Error (NOT_FOUND, BAD_REQUEST) with a
// text the console shows as it stands. Amounts are US cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace lumora::shop {

// The subcategory's variants, or only those having a member of the
// supplier; answers how many changed. sourcing_mode nullopt inherits.
std::int64_t bulk_set_sourcing(store::Database& db, const std::string& category,
                               const std::string& subcategory,
                               const std::optional<std::string>& sourcing_mode,
                               const std::optional<std::string>& supplier_code);
std::int64_t bulk_set_enabled(store::Database& db, const std::string& category,
                              const std::string& subcategory, bool enabled,
                              const std::optional<std::string>& supplier_code);

// Only the fields given change. A blank label or description is cleared.
// For sourcing_mode and manual_cost_cents the outer optional says whether
// the field was given, the inner one carries null.
struct DisplayChange {
    std::optional<bool> enabled;
    std::optional<std::int64_t> sort_order;
    std::optional<std::string> label_zh, label_en, desc_zh, desc_en;
    std::optional<std::string> pricing_mode;
    std::optional<std::optional<std::string>> sourcing_mode;
    std::optional<std::optional<std::int64_t>> manual_cost_cents;
};
void set_display(store::Database& db, std::int64_t lv_id, const DisplayChange& change);

// Ranks rewritten so the member comes first and the others keep their order.
void set_member_primary(store::Database& db, std::int64_t external_id);
void set_member_locked(store::Database& db, std::int64_t external_id, bool locked);

// The member leaves for a new variant of its own in the same subcategory
// (listed as its old variant was); answers that variant's id. The only
// member of a variant is standalone already: it stays, and nothing is
// deleted.
std::int64_t remove_member(store::Database& db, std::int64_t external_id);

// confirm: the pending variant becomes active, or with a target its members
// join the target and the pending variant goes. reject: each member becomes
// a variant of its own and the pending variant goes.
void resolve_pending(store::Database& db, std::int64_t lv_id, bool confirm,
                     std::optional<std::int64_t> target_lv_id);

// Helpers shared with automatic grouping; callers hold the transaction.
// A new active variant holding only the item, modelled on `like`.
std::int64_t split_off(store::Database& db, std::int64_t item_id, std::int64_t like);
// Moves the item to the end of the variant's member list.
void join_variant(store::Database& db, std::int64_t item_id, std::int64_t lv_id);
// Deletes the variant when it has no member left; bindings that named it
// follow its members to `heir`, or go without one. True when deleted.
bool drop_if_empty(store::Database& db, std::int64_t lv_id, std::optional<std::int64_t> heir);

}  // namespace lumora::shop
