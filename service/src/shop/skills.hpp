// Skills: small file trees the service's AI can draw on. The main file
// "SKILL.md" opens with a front-matter block giving the skill's name and
// description; its body is the instructions.
//
// The text helpers here are pure; the store functions run inside the
// caller's transaction, if any, and throw rpc::Error for what a caller did
// wrong (an unknown slug, a duplicate path, an unknown asset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::string_view kSkillMain = "SKILL.md";
// Where an asset is served from: this prefix and its 32-hex-digit id.
inline constexpr std::string_view kSkillAssetPath = "/api/skill-assets/";
inline constexpr std::size_t kMaxSkillNameChars = 100;
inline constexpr std::size_t kMaxSkillDescriptionChars = 2000;
inline constexpr std::size_t kMaxSkillPathBytes = 255;
inline constexpr std::size_t kMaxSkillFiles = 300;
inline constexpr std::size_t kMaxSkillTextBytes = std::size_t{1024} * 1024;
inline constexpr std::size_t kMaxSkillAssetBytes = std::size_t{5} * 1024 * 1024;

// The text without blanks (spaces, tabs, line breaks) at either end.
std::string_view skill_trimmed(std::string_view text);

// Trimmed, backslashes turned into "/", every segment trimmed, empty, "."
// and ".." segments dropped. Empty when nothing is left or when the text
// holds a control character.
std::string normalise_skill_path(std::string_view path);

// Lower-case ASCII letters, digits and single "-" from the name; "skill"
// when nothing of it is left.
std::string skill_slug_base(std::string_view name);

struct SkillMarkdown {
    std::string name;  // empty without a front-matter name
    std::string description;
    std::string body;  // the instructions
};

// Reads the front-matter block (between two "---" lines at the very top);
// text without one is all body.
SkillMarkdown parse_skill_markdown(std::string_view text);

// "SKILL.md" for the fields, front matter first.
std::string build_skill_markdown(std::string_view name, std::string_view description,
                                 std::string_view instructions);

// Well-formed UTF-8 without NUL bytes: kept as a text file.
bool is_text_content(std::string_view bytes);

// The type the bytes show: the picture types of shop/uploads.hpp, PDF, zip,
// plain text, else "application/octet-stream". Never the sender's claim.
std::string sniff_skill_mime(std::string_view bytes);

struct SkillFile {
    std::string path;
    bool binary = false;
    std::string content;  // text files
    std::string url;      // binary files, with their asset's type and size
    std::string mime;
    std::int64_t size = 0;
};

inline SkillFile text_skill_file(std::string path, std::string content) {
    SkillFile f;
    f.path = std::move(path);
    f.content = std::move(content);
    return f;
}

wire::Value skill_file_value(const SkillFile& file);

// Reads a whole file list from a procedure's input: paths normalised,
// empty and duplicate paths refused, binary files checked against the
// stored assets (their type and size come from the asset, not the input).
std::vector<SkillFile> read_skill_files(store::Database& db, const wire::Value* files);

// Stores the bytes as an asset and answers its address.
struct StoredAsset {
    std::string url;
    std::string mime;
    std::int64_t size = 0;
};
StoredAsset store_skill_asset(store::Database& db, std::string_view bytes,
                              std::string_view file_name, std::int64_t now);

struct SkillAsset {
    std::string mime;
    std::string file_name;
    std::string bytes;
};
// The asset behind an id of the right shape; nothing otherwise.
std::optional<SkillAsset> find_skill_asset(store::Database& db, std::string_view id);

bool skill_exists(store::Database& db, std::string_view slug);
wire::Value skill_list(store::Database& db);
wire::Value skill_detail(store::Database& db, std::string_view slug);

// Saving and deleting also drop the assets that no file has pointed at for a
// day (files deleted or replaced, uploads never saved).
//
// Creates a skill (no slug) or edits one; the answer is the slug. Without
// files, "SKILL.md" is rebuilt from the fields and the other files stay;
// with files, they replace the list and the instructions come from their
// "SKILL.md" (which is built from the fields when the list has none).
struct SkillEdit {
    std::optional<std::string> slug;
    std::string name;
    std::string description;
    std::string instructions;
    std::optional<std::vector<SkillFile>> files;
};
std::string upsert_skill(store::Database& db, const SkillEdit& edit, std::int64_t now);

void delete_skill(store::Database& db, std::string_view slug, std::int64_t now);

}  // namespace lumora::shop
