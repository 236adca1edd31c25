/*
 * Brings a database's schema forward by running, in list order, each migration above the highest
 * version recorded in schema_migrations. That table is created on demand, so a fresh file reads as
 * version 0. Because the list must be numbered 1 to n, the current version also serves as the
 * index of the first unapplied entry. Each migration's script and its bookkeeping row share one
 * transaction.
 */
#include "store/migrations.hpp"

#include <string>

namespace lumora::store {
namespace {

void ensure_bookkeeping(Database& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " version INTEGER PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))");
}

// Example: versions 1, 2, 4 throw at the third entry, reporting 4 where 3 belongs.
void check_numbering(std::span<const Migration> migrations) {
    int expected = 1;
    for (const Migration& m : migrations) {
        if (m.version != expected) {
            throw StoreError("migration list must be numbered 1, 2, 3, ...: found " +
                             std::to_string(m.version) + " where " + std::to_string(expected) +
                             " belongs");
        }
        ++expected;
    }
}

}  // namespace

int schema_version(Database& db) {
    ensure_bookkeeping(db);
    Statement query = db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    query.step();
    return static_cast<int>(query.column_int(0));
}

int apply_migrations(Database& db, std::span<const Migration> migrations) {
    check_numbering(migrations);
    const int current = schema_version(db);
    const int known = static_cast<int>(migrations.size());
    if (current > known) {
        throw StoreError("the database is at schema version " + std::to_string(current) +
                         ", newer than this program knows (" + std::to_string(known) + ")");
    }
    int applied = 0;
    // With current 2 and five known migrations, subspan(2) runs versions 3, 4 and 5.
    for (const Migration& m : migrations.subspan(static_cast<std::size_t>(current))) {
        Transaction tx(db);
        try {
            db.execute_script(m.sql);
        } catch (const StoreError& e) {
            throw StoreError("migration " + std::to_string(m.version) + " (" + std::string(m.name) +
                             ") failed: " + e.what());
        }
        // The row is written inside the same transaction, so a migration is never committed
        // without its record.
        db.prepare("INSERT INTO schema_migrations (version, name) VALUES (?1, ?2)")
            .bind_int(1, m.version)
            .bind_text(2, m.name)
            .run();
        tx.commit();
        ++applied;
    }
    return applied;
}

}  // namespace lumora::store
