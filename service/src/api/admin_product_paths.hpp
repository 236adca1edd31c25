// The product editor's and product list's plain paths (staff only: 401
// before the body is read):
//
//   POST /api/admin/images/upload?filename=<hint> with the picture as the
//       body → {url}; 413 above 5 MiB, 415 for anything but PNG, JPEG, GIF
//       or WebP (judged by the bytes). The service names the file; the
//       given name is not used for anything. Served like chat pictures.
//   POST /api/admin/keywords {title, titleEn?, content?, contentEn?}
//       → {keywords} (shop/product_keywords.hpp)
//   POST /api/admin/subcategory-kami {mode: "plan", productId} or
//       {mode: "extract", productId, code} → shop/product_kami.hpp
//   POST /api/accsmarket/translate-titles?target=en|zh → {translated,
//       remaining, done, error}: 503 while no translator is configured.
#pragma once

#include <memory>

namespace lumora::store {
class Store;
}

namespace lumora::shop {
struct OrderRuntime;
}

namespace lumora::api {

class PathTable;

// The store and the runtime must outlive the server.
void mount_admin_product_paths(PathTable& server, store::Store& store,
                               const std::shared_ptr<const shop::OrderRuntime>& runtime);

}  // namespace lumora::api
