// The console's demo history for a --demo run: 90 shop days of paid orders
// over every payment method and way of delivery (some days busy, some
// empty), a few reissues (some failed), orders delivered by live purchase
// with their supplier purchases and cost snapshots, and a handful of
// visitors online from several countries.
//
// Everything is made up from a fixed seed, relative to `now`, so the
// dashboard always has the last 90 days to show. Buyers and supplier
// accounts use reserved example domains and addresses, and no mail is
// written for them.
#pragma once

#include <cstdint>

#include "store/store.hpp"

namespace lumora::shop {

// Writes the history over the catalogue already in the store, in one
// transaction, and answers how many orders it wrote: 0 when the store
// already holds supplier purchases (the history was written before) or has
// no products.
int seed_demo_sales(store::Store& store, std::int64_t now);

// Upserts the demo visitors as seen at `now`. Presence is live for only a
// short window, so a demo run calls this at start-up and then on a timer
// to keep its visitors on the console's live card.
void keep_demo_visitors_live(store::Database& db, std::int64_t now);

}  // namespace lumora::shop
