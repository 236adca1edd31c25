// The demo's logical variants beyond one item each: a second supplier's item
// inside an existing variant, an unlisted item a merge suggestion would
// group with a listed one, a grouping awaiting review, and attributes on the
// Instagram items. Buyers see the same storefront as without them: the new
// items have no stock of their own, or sit in variants that are not listed.
#pragma once

#include "store/store.hpp"

namespace lumora::shop {

// Once per demo store (when the demo catalogue is there and item 8004 is
// not); answers whether anything was written.
bool seed_demo_logical_variants(store::Store& store);

}  // namespace lumora::shop
