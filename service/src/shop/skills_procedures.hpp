// The console's skill procedures, all staff-only:
//
//   prompts.listSkills → [{slug, name}]
//   prompts.getSkill {slug} → {slug, name, description, instructions,
//       updatedAt, files: [{path, type: "text", content} |
//                          {path, type: "binary", url, mime, size}]}
//   prompts.upsertSkill {slug?, name, description, instructions}
//       | {name, description, files} → {slug}
//   prompts.deleteSkill {slug} → {ok}
//   prompts.importSkill {text} → {slug}   (a SKILL.md naming the skill)
//   prompts.saveSkillFiles {slug, name, description, files} → {ok}
#pragma once

#include <memory>

#include "rpc/router.hpp"

namespace lumora::shop {

struct OrderRuntime;

// Throws std::invalid_argument without a runtime.
void register_skill_procedures(rpc::Router& router,
                               const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
