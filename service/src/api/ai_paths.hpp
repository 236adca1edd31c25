// The console's AI paths, staff-only (401 {"error": "未登录或登录已过期"}
// without a live staff session, checked first):
//
//   POST /api/admin/translate-prompt {text, target: "zh" | "en"}
//       → 200 {translated}; 400 {error} for bad input;
//         503 {error: "没有可用的 AI 服务"} when no provider answered
//   GET /api/admin/imgtrans → the image-translation settings record
//   POST /api/admin/imgtrans {enabled, region: "intl" | "cn", detectModel,
//       editModel, dryRun, apiKey?} → the record as stored
//
// The record is {enabled, region, detectModel, editModel, dryRun, hasKey,
// keyMask}; keyMask is one "*" per character of the stored key, so the key
// itself never comes back. A blank or absent apiKey keeps the stored one.
// This service keeps the settings only: it translates no images.
#pragma once

#include <memory>

namespace lumora::store {
class Store;
}

namespace lumora::shop {
struct OrderRuntime;
class AiCaller;
}  // namespace lumora::shop

namespace lumora::api {

class PathTable;

// The store and the runtime must outlive the server; without a caller the
// translation answers 503.
void mount_ai_paths(PathTable& server, store::Store& store,
                    const std::shared_ptr<const shop::OrderRuntime>& runtime,
                    const std::shared_ptr<shop::AiCaller>& ai);

}  // namespace lumora::api
