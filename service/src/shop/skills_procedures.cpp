/*
 * Implements the console's skill procedures and registers each behind staff_only. Every handler
 * requires an object input and validates and trims its fields through InputReader. It then opens a
 * store::Transaction, calls the skill store and commits only after that call returns, so any
 * exception leaves the transaction uncommitted. File lists are read inside the transaction because
 * each binary entry is looked up in the asset table.
 */
#include "shop/skills_procedures.hpp"

#include <stdexcept>
#include <string>

#include "rpc/error.hpp"
#include "shop/admin_guard.hpp"
#include "shop/skills.hpp"

namespace lumora::shop {
namespace {

// The limit passed to require_string for instructions: 200 × 1024 = 204,800.
constexpr std::size_t kMaxInstructionsBytes = std::size_t{200} * 1024;

// The name is trimmed after the reader's length check, and an all-blank name is refused.
std::string required_name(const rpc::InputReader& in) {
    std::string name(skill_trimmed(in.require_string("name", kMaxSkillNameChars)));
    if (name.empty()) {
        throw rpc::Error(rpc::Code::BadRequest, "技能名称不能为空");
    }
    return name;
}

std::string description_of(const rpc::InputReader& in) {
    return std::string(
        skill_trimmed(in.optional_string("description", kMaxSkillDescriptionChars).value_or("")));
}

std::string slug_of(const rpc::InputReader& in) { return in.require_string("slug", 100); }

wire::Value slug_reply(std::string slug) {
    return wire::Value::object({{"slug", std::move(slug)}});
}

// The third argument, the request time, is unused by reads.
wire::Value get_skill(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    return skill_detail(db, slug_of(in));
}

// The presence of files picks the mode. With files, any slug and instructions are ignored and a
// new skill is built from the list. Without files, instructions are required, and a slug, if
// given, names the existing skill to edit.
wire::Value upsert(store::Database& db, const rpc::InputReader& in, std::int64_t now) {
    in.require_object();
    SkillEdit edit;
    edit.name = required_name(in);
    edit.description = description_of(in);
    store::Transaction tx(db);
    if (in.member("files") != nullptr) {
        // An import: always a new skill.
        edit.files = read_skill_files(db, in.member("files"));
    } else {
        if (in.member("slug") != nullptr) {
            edit.slug = slug_of(in);
        }
        edit.instructions =
            std::string(skill_trimmed(in.require_string("instructions", kMaxInstructionsBytes)));
        if (edit.instructions.empty()) {
            throw rpc::Error(rpc::Code::BadRequest, "技能说明不能为空");
        }
    }
    std::string slug = upsert_skill(db, edit, now);
    tx.commit();
    return slug_reply(std::move(slug));
}

wire::Value remove(store::Database& db, const rpc::InputReader& in, std::int64_t now) {
    in.require_object();
    store::Transaction tx(db);
    delete_skill(db, slug_of(in), now);
    tx.commit();
    return wire::Value::object({{"ok", true}});
}

// Stores the submitted text itself as SKILL.md, and upsert_skill then takes the instructions from
// its body. The name comes from the front matter, trimmed, and is limited by code points rather
// than bytes.
wire::Value import_text(store::Database& db, const rpc::InputReader& in, std::int64_t now) {
    in.require_object();
    const std::string text = in.require_string("text", kMaxSkillTextBytes);
    const SkillMarkdown md = parse_skill_markdown(text);
    const std::string name(skill_trimmed(md.name));
    if (name.empty()) {
        throw rpc::Error(rpc::Code::BadRequest,
                         "SKILL.md 开头需要 --- 包围的 front matter，并写明 name");
    }
    if (rpc::count_code_points(name) > kMaxSkillNameChars) {
        throw rpc::Error(rpc::Code::BadRequest, "技能名称最多 100 个字符");
    }
    SkillEdit edit;
    edit.name = name;
    edit.description = md.description;
    edit.files = std::vector<SkillFile>{text_skill_file(std::string(kSkillMain), text)};
    store::Transaction tx(db);
    std::string slug = upsert_skill(db, edit, now);
    tx.commit();
    return slug_reply(std::move(slug));
}

// Replaces the file list of an existing skill; a missing or non-array files member is refused by
// read_skill_files, and the returned slug is dropped because it cannot change.
wire::Value save_files(store::Database& db, const rpc::InputReader& in, std::int64_t now) {
    in.require_object();
    SkillEdit edit;
    edit.slug = slug_of(in);
    edit.name = required_name(in);
    edit.description = description_of(in);
    store::Transaction tx(db);
    edit.files = read_skill_files(db, in.member("files"));
    upsert_skill(db, edit, now);
    tx.commit();
    return wire::Value::object({{"ok", true}});
}

}  // namespace

// The runtime is checked first, so a null one throws before any route is registered.
void register_skill_procedures(rpc::Router& router,
                               const std::shared_ptr<const OrderRuntime>& runtime) {
    if (!runtime) {
        throw std::invalid_argument("staff procedures need a runtime");
    }
    router.query("prompts.listSkills",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader&,
                                        std::int64_t) { return skill_list(db); }));
    router.query("prompts.getSkill", staff_only(runtime, get_skill));
    router.mutation("prompts.upsertSkill", staff_only(runtime, upsert));
    router.mutation("prompts.deleteSkill", staff_only(runtime, remove));
    router.mutation("prompts.importSkill", staff_only(runtime, import_text));
    router.mutation("prompts.saveSkillFiles", staff_only(runtime, save_files));
}

}  // namespace lumora::shop
