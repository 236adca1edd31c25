// Content overrides. A platform's base product keeps its description as an
// ordered list of segments ({id, zh, en}, JSON in products.content_segments);
// a platform and each subcategory may override single segments by id with
// their own zh/en/ja/ko texts. Overrides name segments by id, so they stay
// aligned when the base segments are added, removed or reordered. What a
// buyer reads for a subcategory is the base, then the platform's override,
// then the subcategory's, segment by segment.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

// Umbrella platforms gather unrelated products, so a whole-platform text
// would be wrong for most of them: only their subcategories take overrides.
bool is_umbrella_platform(std::string_view code);

// A stored override, read leniently: anything but a JSON object counts as
// no override.
nlohmann::json parse_overrides(std::string_view text);

// The override as the store keeps it ("" for none); CatalogueRefused when
// it is not an object of segment id -> {zh, en, ja, ko} texts within bounds.
std::string checked_overrides(const nlohmann::json& overrides);

void set_category_content(store::Database& db, std::int64_t id, const nlohmann::json& overrides);
void set_subcategory_content(store::Database& db, std::int64_t id, const nlohmann::json& overrides);

// categories.baseSegments: {segments} of the platform's base product.
wire::Value base_segments(store::Database& db, std::string_view category);

// categories.segmentRefs: {refs}, segment id -> the entries of the product's
// platform overriding it ({kind, nameZh, nameEn}). NOT_FOUND for an unknown
// product.
wire::Value segment_refs(store::Database& db, std::int64_t product_id);

struct ComposedContent {
    std::string zh;
    std::string en;
    std::optional<std::string> ja;  // only when an override has Japanese
    std::optional<std::string> ko;
};

// The description of a subcategory: base segments with the platform's and
// then the subcategory's overrides, non-blank segments joined by a blank
// line; nothing when there are no base segments or no override applies.
std::optional<ComposedContent> compose_content(std::string_view segments_json,
                                               std::string_view category_override,
                                               std::string_view subcategory_override);

}  // namespace lumora::shop
