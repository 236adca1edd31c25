// Grouping supplier items into logical variants by what they are rather than
// what they are called: attributes read from item titles, merge suggestions
// over equal attributes (or equal normalised titles), and applying them.
// Everything here is deterministic: the same store gives the same answer.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kExtractBatchMax = 100;

// The attributes a title names, as a JSON object with sorted keys: region
// (US, UK, EU, ID, RU, WW), age ("fresh", "2019-2021", "1y+", "6m+"),
// features (sorted: 2fa, email, phone, posts, protocol, session, tdata,
// verified, ...) and qty (a number). Empty when nothing is recognised.
nlohmann::json title_attrs(std::string_view title_en, std::string_view title_zh);

// Letters and digits in lower case, any other run one space ("+" kept for
// dialling codes): titles that differ only in punctuation compare equal.
std::string normalised_title(std::string_view text);

// Writes attrs for up to `limit` items of the subcategory that have none
// yet; {ok: items where something was found, processed, remaining}.
nlohmann::json extract_attrs(store::Database& db, const std::string& category,
                             const std::string& subcategory, std::int64_t limit);

// {groups: [{groupingKey, label, confidence, members: [{supplierCode,
// externalId, cost}]}]}: items of at least two variants that share their
// attributes ("attrs") or normalised title ("label"). Locked items and items
// of groupings awaiting review are never suggested.
nlohmann::json suggest_merge(store::Database& db, const std::string& category,
                             const std::string& subcategory, bool by_label);

struct MergeGroup {
    std::string grouping_key;
    std::vector<std::int64_t> external_ids;
};

// In one transaction: each group's items join the variant of its first
// item; locked items stay, emptied variants go. Answers the groups applied.
std::int64_t apply_merge(store::Database& db, const std::string& category,
                         const std::string& subcategory, const std::vector<MergeGroup>& groups);

}  // namespace lumora::shop
