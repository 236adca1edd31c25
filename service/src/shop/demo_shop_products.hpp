// The demo's hand-written shop products priced from supplier items: one
// under Instagram with two bindings (the whole "Fresh" subcategory, primary,
// and one "Aged" variant), one under Telegram with one, each with keywords,
// description segments and a small picture of its own.
#pragma once

#include <cstdint>

#include "store/database.hpp"

namespace lumora::shop {

// Runs inside the demo catalogue's transaction, after the supplier items
// have their logical variants, suppliers and costs.
void seed_demo_shop_products(store::Database& db, std::int64_t now);

}  // namespace lumora::shop
