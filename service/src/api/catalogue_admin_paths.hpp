// The catalogue console's plain paths, all staff-only: the grouping plan
// for promoting a subcategory, translation of texts and images, and the
// BuyAccs supplier's category tree.
#pragma once

#include <memory>

#include "shop/orders_runtime.hpp"

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

// Without `demo` there is no translator and no supplier tree: translation
// answers 503 and the tree {configured: false}. The store must outlive the
// server.
void mount_catalogue_admin_paths(PathTable& server, store::Store& store,
                                 const std::shared_ptr<const shop::OrderRuntime>& runtime,
                                 bool demo);

}  // namespace lumora::api
