// Skills in the store: the skill rows, their file lists and the assets that
// binary files point at.
#include <algorithm>
#include <set>
#include <string>

#include "rpc/error.hpp"
#include "rpc/input_reader.hpp"
#include "shop/orders_random.hpp"
#include "shop/skills.hpp"

namespace lumora::shop {
namespace {

// The alphabet used both to generate asset ids and, in is_asset_id, to validate them.
constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::size_t kAssetIdChars = 32;  // 128 random bits
// An asset no file points at is kept this long: it may be an upload or an
// import whose list has not been saved yet.
constexpr std::int64_t kLooseAssetMs = std::int64_t{24} * 60 * 60 * 1000;

// Deletes assets older than 24 hours (86,400,000 ms) that no skill_files row points at; with now =
// 100,000,000 the cutoff is 13,600,000, and newer unreferenced assets wait for a later sweep.
void sweep_loose_assets(store::Database& db, std::int64_t now) {
    db.prepare(
          "DELETE FROM skill_assets WHERE created_at < ?1 AND id NOT IN"
          " (SELECT asset_id FROM skill_files WHERE asset_id IS NOT NULL)")
        .bind_int(1, now - kLooseAssetMs)
        .run();
}

// Requires exactly 32 lowercase hex digits; anything else, uppercase included, is rejected before
// it reaches a query.
bool is_asset_id(std::string_view id) {
    return id.size() == kAssetIdChars && id.find_first_not_of(kHex) == std::string_view::npos;
}

// Returns nullopt when no skill has this slug.
std::optional<std::int64_t> skill_id(store::Database& db, std::string_view slug) {
    store::Statement q = db.prepare("SELECT id FROM skills WHERE slug = ?1");
    if (!q.bind_text(1, slug).step()) {
        return std::nullopt;
    }
    return q.column_int(0);
}

std::int64_t require_skill(store::Database& db, std::string_view slug) {
    const std::optional<std::int64_t> id = skill_id(db, slug);
    if (!id) {
        throw rpc::Error(rpc::Code::NotFound, "没有这个技能");
    }
    return *id;
}

// Tries the base slug, then base-2, base-3 and so on, one query each, until one is unused: if
// notes and notes-2 exist, the result is notes-3.
std::string free_slug(store::Database& db, std::string_view name) {
    const std::string base = skill_slug_base(name);
    std::string slug = base;
    for (int n = 2; skill_id(db, slug).has_value(); ++n) {
        slug = base + "-" + std::to_string(n);
    }
    return slug;
}

// Returns files in path order. The LEFT JOIN keeps text rows, whose asset columns are null; binary
// rows get their URL rebuilt as kSkillAssetPath plus the asset id, with mime and size taken from
// the asset.
std::vector<SkillFile> files_of(store::Database& db, std::int64_t id) {
    store::Statement q = db.prepare(
        "SELECT f.path, f.type, f.content, f.asset_id, a.mime, a.size FROM skill_files f"
        " LEFT JOIN skill_assets a ON a.id = f.asset_id WHERE f.skill_id = ?1 ORDER BY f.path");
    q.bind_int(1, id);
    std::vector<SkillFile> files;
    while (q.step()) {
        SkillFile f;
        f.path = q.column_text(0);
        f.binary = q.column_text(1) == "binary";
        if (f.binary) {
            f.url = std::string(kSkillAssetPath) + q.column_text(3);
            f.mime = q.column_text(4);
            f.size = q.column_int(5);
        } else {
            f.content = q.column_text(2);
        }
        files.push_back(std::move(f));
    }
    return files;
}

// Replaces the whole list: every existing row for the skill is deleted before the new ones go in.
// The asset id is recovered by stripping the kSkillAssetPath prefix, which read_one and files_of
// ensure on binary entries.
void write_files(store::Database& db, std::int64_t id, const std::vector<SkillFile>& files) {
    db.prepare("DELETE FROM skill_files WHERE skill_id = ?1").bind_int(1, id).run();
    for (const SkillFile& f : files) {
        store::Statement insert = db.prepare(
            "INSERT INTO skill_files (skill_id, path, type, content, asset_id)"
            " VALUES (?1, ?2, ?3, ?4, ?5)");
        insert.bind_int(1, id).bind_text(2, f.path).bind_text(3, f.binary ? "binary" : "text");
        if (f.binary) {
            insert.bind_null(4).bind_text(5, f.url.substr(kSkillAssetPath.size()));
        } else {
            insert.bind_text(4, f.content).bind_null(5);
        }
        insert.run();
    }
}

// Text content is optional and defaults to empty. A binary entry must carry kSkillAssetPath
// followed by the id of an existing asset; a URL without the prefix yields an empty id and is
// refused. Mime and size come from the stored asset, never from the client.
SkillFile read_one(store::Database& db, const wire::Value& item) {
    const rpc::InputReader in(item);
    in.require_object();
    SkillFile f;
    f.path = normalise_skill_path(in.require_string("path", kMaxSkillPathBytes));
    if (f.path.empty()) {
        throw rpc::Error(rpc::Code::BadRequest, "文件路径不能为空");
    }
    const std::string type = in.require_string("type", 8);
    if (type == "text") {
        f.content = in.optional_string("content", kMaxSkillTextBytes).value_or("");
        return f;
    }
    if (type != "binary") {
        throw rpc::Error(rpc::Code::BadRequest, "type 必须是 text 或 binary");
    }
    f.binary = true;
    f.url = in.require_string("url", 200);
    const std::string_view id = std::string_view(f.url).substr(
        f.url.starts_with(kSkillAssetPath) ? kSkillAssetPath.size() : f.url.size());
    store::Statement q = db.prepare("SELECT mime, size FROM skill_assets WHERE id = ?1");
    if (!is_asset_id(id) || !q.bind_text(1, id).step()) {
        throw rpc::Error(rpc::Code::BadRequest, "找不到文件 " + f.path + " 的内容，请重新上传");
    }
    f.mime = q.column_text(0);
    f.size = q.column_int(1);
    return f;
}

}  // namespace

wire::Value skill_file_value(const SkillFile& f) {
    if (f.binary) {
        return wire::Value::object({{"path", f.path},
                                    {"type", "binary"},
                                    {"url", f.url},
                                    {"mime", f.mime},
                                    {"size", f.size}});
    }
    return wire::Value::object({{"path", f.path}, {"type", "text"}, {"content", f.content}});
}

// Checks the count before reading any entry, then rejects an entry whose normalised path equals an
// earlier one.
std::vector<SkillFile> read_skill_files(store::Database& db, const wire::Value* files) {
    if (files == nullptr || !files->is(wire::Kind::Array)) {
        throw rpc::Error(rpc::Code::BadRequest, "files 必须是文件列表");
    }
    if (files->items().size() > kMaxSkillFiles) {
        throw rpc::Error(rpc::Code::BadRequest, "一个技能最多 300 个文件");
    }
    std::vector<SkillFile> out;
    std::set<std::string> seen;
    for (const wire::Value& item : files->items()) {
        SkillFile f = read_one(db, item);
        if (!seen.insert(f.path).second) {
            throw rpc::Error(rpc::Code::BadRequest, "文件路径重复：" + f.path);
        }
        out.push_back(std::move(f));
    }
    return out;
}

// A new asset is unreferenced until a saved file list points at it; if it stays that way, the
// first sweep run more than 24 hours after now removes it.
StoredAsset store_skill_asset(store::Database& db, std::string_view bytes,
                              std::string_view file_name, std::int64_t now) {
    StoredAsset asset;
    const std::string id = random_text(kHex, kAssetIdChars);
    asset.url = std::string(kSkillAssetPath) + id;
    asset.mime = sniff_skill_mime(bytes);
    asset.size = static_cast<std::int64_t>(bytes.size());
    db.prepare(
          "INSERT INTO skill_assets (id, mime, size, file_name, bytes, created_at)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind_text(1, id)
        .bind_text(2, asset.mime)
        .bind_int(3, asset.size)
        .bind_text(4, file_name)
        .bind_blob(5, bytes)
        .bind_int(6, now)
        .run();
    return asset;
}

// A malformed id returns nullopt without touching the database.
std::optional<SkillAsset> find_skill_asset(store::Database& db, std::string_view id) {
    if (!is_asset_id(id)) {
        return std::nullopt;
    }
    store::Statement q =
        db.prepare("SELECT mime, file_name, bytes FROM skill_assets WHERE id = ?1");
    if (!q.bind_text(1, id).step()) {
        return std::nullopt;
    }
    return SkillAsset{q.column_text(0), q.column_text(1), q.column_blob(2)};
}

bool skill_exists(store::Database& db, std::string_view slug) {
    return skill_id(db, slug).has_value();
}

// Sorted by name, with slug breaking ties between equal names.
wire::Value skill_list(store::Database& db) {
    store::Statement q = db.prepare("SELECT slug, name FROM skills ORDER BY name, slug");
    wire::Value list = wire::Value::array();
    while (q.step()) {
        list.items().push_back(
            wire::Value::object({{"slug", q.column_text(0)}, {"name", q.column_text(1)}}));
    }
    return list;
}

// updatedAt is sent as a date built from the stored milliseconds.
wire::Value skill_detail(store::Database& db, std::string_view slug) {
    store::Statement q = db.prepare(
        "SELECT id, name, description, instructions, updated_at FROM skills WHERE slug = ?1");
    if (!q.bind_text(1, slug).step()) {
        throw rpc::Error(rpc::Code::NotFound, "没有这个技能");
    }
    wire::Value files = wire::Value::array();
    for (const SkillFile& f : files_of(db, q.column_int(0))) {
        files.items().push_back(skill_file_value(f));
    }
    return wire::Value::object(
        {{"slug", std::string(slug)},
         {"name", q.column_text(1)},
         {"description", q.column_text(2)},
         {"instructions", q.column_text(3)},
         {"updatedAt", wire::Value::date(static_cast<double>(q.column_int(4)))},
         {"files", std::move(files)}});
}

// Without a slug, a row is inserted under a fresh slug with empty description and instructions,
// which the UPDATE below fills in. With a slug, the skill must exist and keeps its stored files
// unless the edit brings a list. A binary SKILL.md is refused.
std::string upsert_skill(store::Database& db, const SkillEdit& edit, std::int64_t now) {
    std::int64_t id = 0;
    std::string slug;
    std::vector<SkillFile> files;
    if (edit.slug) {
        slug = *edit.slug;
        id = require_skill(db, slug);
        files = edit.files ? *edit.files : files_of(db, id);
    } else {
        slug = free_slug(db, edit.name);
        db.prepare(
              "INSERT INTO skills (slug, name, description, instructions, updated_at)"
              " VALUES (?1, ?2, '', '', ?3)")
            .bind_text(1, slug)
            .bind_text(2, edit.name)
            .bind_int(3, now)
            .run();
        id = db.last_insert_rowid();
        files = edit.files.value_or(std::vector<SkillFile>{});
    }
    auto main = std::find_if(files.begin(), files.end(),
                             [](const SkillFile& f) { return f.path == kSkillMain; });
    if (main != files.end() && main->binary) {
        throw rpc::Error(rpc::Code::BadRequest, "SKILL.md 必须是文本文件");
    }
    // Four cases set the instructions and main file. A field edit rewrites SKILL.md from name,
    // description and instructions. A list containing SKILL.md supplies instructions from its
    // body. A list without it keeps an existing skill's stored SKILL.md, and a new skill without
    // it gets one with empty instructions.
    std::string instructions = edit.instructions;
    if (!edit.files) {
        // An edit of the fields: the main file follows them.
        const std::string text = build_skill_markdown(edit.name, edit.description, instructions);
        if (main == files.end()) {
            files.push_back(text_skill_file(std::string(kSkillMain), text));
        } else {
            main->content = text;
        }
    } else if (main != files.end()) {
        instructions = parse_skill_markdown(main->content).body;
    } else if (edit.slug) {
        // The main file cannot be deleted: a list without it keeps the stored one.
        for (SkillFile& f : files_of(db, id)) {
            if (f.path == kSkillMain) {
                instructions = parse_skill_markdown(f.content).body;
                files.push_back(std::move(f));
            }
        }
    } else {
        files.push_back(text_skill_file(std::string(kSkillMain),
                                        build_skill_markdown(edit.name, edit.description, "")));
    }
    // Name, description, instructions and time are written in every case, keeping the row in step
    // with SKILL.md; the sweep then drops old assets left unreferenced.
    db.prepare(
          "UPDATE skills SET name = ?2, description = ?3, instructions = ?4, updated_at = ?5"
          " WHERE id = ?1")
        .bind_int(1, id)
        .bind_text(2, edit.name)
        .bind_text(3, edit.description)
        .bind_text(4, instructions)
        .bind_int(5, now)
        .run();
    write_files(db, id, files);
    sweep_loose_assets(db, now);
    return slug;
}

// The schema's ON DELETE CASCADE covers the skill's file rows; assets they pointed at are swept
// only once they are older than 24 hours.
void delete_skill(store::Database& db, std::string_view slug, std::int64_t now) {
    const std::int64_t id = require_skill(db, slug);
    db.prepare("DELETE FROM skills WHERE id = ?1").bind_int(1, id).run();
    sweep_loose_assets(db, now);
}

}  // namespace lumora::shop
