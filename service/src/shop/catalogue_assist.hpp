// The catalogue console's helpers that a real service would hand to outside
// providers: a grouping plan for promoting a subcategory, machine
// translation and the supplier's own category tree. This stand-in has no
// provider, so each sits behind a small interface with a deterministic
// stand-in that a real client can replace.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace lumora::shop {

// {groups: [{code, labelZh, labelEn, externalIds, count, sampleTitles}]}
// when the subcategory's items fall into at least two groups, else
// {groups: [], reason}. Items group by the first attribute whose values
// differ among them, else by the first word of their English titles that
// not every item shares. Nothing for an unknown subcategory.
std::optional<nlohmann::json> plan_structure(store::Database& db, std::int64_t subcategory_id);

class Translator {
public:
    virtual ~Translator() = default;
    // The text in `target` ("en", "ja" or "ko"); never empty for a
    // non-empty text.
    virtual std::string translate(std::string_view text, std::string_view target) const = 0;
};

// Replaces the shop's common terms (账号, 新号, 老号, 会员, 发货, 格式, ...)
// word for word and passes everything else through unchanged.
std::unique_ptr<Translator> glossary_translator();

class SupplierCategorySource {
public:
    virtual ~SupplierCategorySource() = default;
    // [{id, name, alias, subcategories: [{id, name}]}]
    virtual nlohmann::json categories() const = 0;
};

// A fixed tree shaped like the BuyAccs supplier's, for demo runs.
std::unique_ptr<SupplierCategorySource> simulated_buyaccs_tree();

}  // namespace lumora::shop
