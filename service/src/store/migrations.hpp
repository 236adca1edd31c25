// Numbered schema changes. Each one runs once, in order, inside its own
// transaction, and is recorded in schema_migrations so that a restart skips
// it.
#pragma once

#include <span>
#include <string_view>

#include "store/database.hpp"

namespace lumora::store {

struct Migration {
    int version;  // 1, 2, 3, ... without gaps
    std::string_view name;
    std::string_view sql;  // may hold several statements
};

// Applies the migrations the database has not seen yet and returns how many
// ran. Throws StoreError when the list is not numbered 1, 2, 3, ..., when a
// migration fails (that migration leaves no trace; earlier ones stay), or
// when the database already holds a version this program does not know (it
// was written by a newer build).
int apply_migrations(Database& db, std::span<const Migration> migrations);

// The highest applied version, 0 for a fresh database.
int schema_version(Database& db);

}  // namespace lumora::store
