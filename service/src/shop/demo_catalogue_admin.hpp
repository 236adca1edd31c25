// The demo catalogue's console side: description segments of the base
// products, a few supplier mappings, a minimum-order rule and one
// subcategory override, the same on every run.
#pragma once

#include "store/database.hpp"

namespace lumora::shop {

// Runs inside the demo seed's transaction, after the catalogue is written.
void seed_demo_catalogue_admin(store::Database& db);

}  // namespace lumora::shop
