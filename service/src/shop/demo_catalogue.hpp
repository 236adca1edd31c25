// The demo shop of a --demo run: platforms, products of every kind, credential
// pools and a few past purchases, compiled in from service/demo/catalogue.json.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/store.hpp"

namespace lumora::shop {

std::string_view demo_catalogue_json();

// Writes the catalogue of `catalogue_json` when the store has no products
// yet, then places its past purchases as paid orders, and answers how many
// products were written (0 when the store already had a catalogue). The
// credential lines are made up from the formats the file names. Throws
// std::invalid_argument when the JSON does not have the expected shape.
int seed_demo_catalogue(store::Store& store, std::string_view catalogue_json, std::int64_t now);

}  // namespace lumora::shop
