// The skills editor's plain paths. All but the asset read are staff-only
// (401 {"error": "未登录或登录已过期"} without a live staff session, checked
// first); refusals are {error} with a 4xx status.
//
//   POST /api/admin/skill-asset?slug=&path= with the file as the body (any
//       Content-Type, at most 5 MiB) → {url, mime, size}; the type is
//       sniffed from the bytes. The file is not yet part of the skill: the
//       console saves the list with it.
//   GET  /api/skill-assets/<32 hex digits> → the bytes. The address is a
//       capability (128 random bits), not a staff path, because the console
//       shows pictures with <img src>, which carries no staff token.
//       Pictures (PNG, JPEG, GIF, WebP) are served inline as their sniffed
//       type; every other file as an application/octet-stream attachment.
//       Always with nosniff and a sandboxing Content-Security-Policy.
//   POST /api/admin/skill-draft {description} → {skillMd} from the AI
//       providers; 503 {error: "没有可用的 AI 服务"} when none answered.
//   POST /api/admin/skill-import-zip with the archive as the body →
//       {name, description, files} (see shop/skills_zip.hpp for what an
//       archive may hold).
//   POST /api/admin/skill-import-url {url} → the same (see
//       shop/skills_fetch.hpp for which addresses are fetched).
//
// Imports store nothing but the binary files' assets, so that the reply's
// files can point at them; the console then creates the skill.
#pragma once

#include <memory>

namespace lumora::store {
class Store;
}

namespace lumora::shop {
struct OrderRuntime;
class AiCaller;
class SkillFetcher;
}  // namespace lumora::shop

namespace lumora::api {

class PathTable;

// The store and the runtime must outlive the server; without a caller the
// draft answers 503.
void mount_skill_paths(PathTable& server, store::Store& store,
                       const std::shared_ptr<const shop::OrderRuntime>& runtime,
                       const std::shared_ptr<shop::AiCaller>& ai,
                       const std::shared_ptr<const shop::SkillFetcher>& fetcher);

}  // namespace lumora::api
