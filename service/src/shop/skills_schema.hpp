// The tables behind the console's skills: each skill is a small file tree
// whose "SKILL.md" holds its name, description and instructions.
//
// Text files keep their content in the row. Binary files point at an asset:
// bytes stored once under a random 128-bit id that doubles as the address
// they are served from, with the MIME type sniffed from the bytes when they
// came in. Slugs are made by the service from the name, never taken from
// the client. Times are milliseconds since the epoch.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kSkillsSchemaSql =
    "CREATE TABLE skills ("
    " id INTEGER PRIMARY KEY,"
    " slug TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " description TEXT NOT NULL DEFAULT '',"
    " instructions TEXT NOT NULL DEFAULT '',"
    " updated_at INTEGER NOT NULL);"
    "CREATE TABLE skill_assets ("
    " id TEXT PRIMARY KEY,"
    " mime TEXT NOT NULL,"
    " size INTEGER NOT NULL,"
    " file_name TEXT NOT NULL,"
    " bytes BLOB NOT NULL,"
    " created_at INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE skill_files ("
    " skill_id INTEGER NOT NULL REFERENCES skills(id) ON DELETE CASCADE,"
    " path TEXT NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('text', 'binary')),"
    " content TEXT,"
    " asset_id TEXT REFERENCES skill_assets(id),"
    " CHECK ((type = 'text' AND content IS NOT NULL AND asset_id IS NULL) OR"
    "        (type = 'binary' AND asset_id IS NOT NULL AND content IS NULL)),"
    " PRIMARY KEY (skill_id, path)) WITHOUT ROWID;";

}  // namespace lumora::shop
