// The key-delivery override tool of the product editor, service side.
//
// A shop product sold under a platform describes, in one of its description
// segments, what the delivered keys look like. Each subcategory of the
// platform may replace that segment with its own version (its content
// override). The plan names the segment and the subcategories; the
// extraction writes a subcategory's version from its supplier items' names
// and attributes, without a language model, or says why it cannot.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "store/database.hpp"

namespace lumora::shop {

struct KamiAnswer {
    int status = 200;
    nlohmann::json body;
};

// {formatSegId, formatSegLabel, subcategories: [{subId, code, labelZh,
// labelEn, existingOverrideRaw}]}; the segment fields are null when no
// segment describes the delivered keys.
KamiAnswer kami_plan(store::Database& db, std::int64_t product_id);

// {skip, reason, zh, en} for the subcategory `code` of the product's platform.
KamiAnswer kami_extract(store::Database& db, std::int64_t product_id, std::string_view code);

}  // namespace lumora::shop
