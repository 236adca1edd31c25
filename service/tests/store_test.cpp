// The SQLite layer: migrations, statements, settings.
#include "store/store.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "store/database.hpp"
#include "store/migrations.hpp"
#include "store/schema.hpp"
#include "store/settings.hpp"
#include "test_support.hpp"

namespace lumora::store {
namespace {

// Migration 2 both creates a table and inserts a row. Running it twice would leave two rows, and
// the tests below count them to detect that.
constexpr std::array kTwo{
    Migration{1, "notes", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL)"},
    Migration{2, "tags",
              "CREATE TABLE tags (name TEXT PRIMARY KEY);"
              "INSERT INTO tags (name) VALUES ('first');"},
};

// Reads back the bookkeeping rows in version order, so tests can check both which migrations were
// recorded and their names.
std::vector<std::pair<int, std::string>> recorded(Database& db) {
    Statement query = db.prepare("SELECT version, name FROM schema_migrations ORDER BY version");
    std::vector<std::pair<int, std::string>> rows;
    while (query.step()) {
        rows.emplace_back(static_cast<int>(query.column_int(0)), query.column_text(1));
    }
    return rows;
}

// Runs a one-row, one-column query and returns that value. The result of step is ignored, so it
// suits only queries such as COUNT(*) that always yield a row.
std::int64_t count(Database& db, std::string_view table_query) {
    Statement query = db.prepare(table_query);
    query.step();
    return query.column_int(0);
}

// A file, not memory, is used so the third run checks persistence after reopening. The expected
// counts are 2 on the first run, then 0 on the rerun and 0 after reopening.
TEST(StoreMigrations, ApplyInOrderOnceAndAreIdempotent) {
    const lumora::testing::TempDir dir;
    const std::string file = (dir.path() / "m.db").string();
    {
        Database db = Database::open(file);
        EXPECT_EQ(apply_migrations(db, kTwo), 2);
        EXPECT_EQ(apply_migrations(db, kTwo), 0);
    }
    Database reopened = Database::open(file);
    EXPECT_EQ(apply_migrations(reopened, kTwo), 0);
    EXPECT_EQ(schema_version(reopened), 2);
    EXPECT_EQ(recorded(reopened),
              (std::vector<std::pair<int, std::string>>{{1, "notes"}, {2, "tags"}}));
    // The data statement of migration 2 ran exactly once.
    EXPECT_EQ(count(reopened, "SELECT COUNT(*) FROM tags"), 1);
}

TEST(StoreMigrations, ALaterRunAppliesOnlyTheNewOnes) {
    Database db = Database::open(":memory:");
    // The first run applies only version 1. The full list then applies just version 2, so each
    // call returns 1.
    EXPECT_EQ(apply_migrations(db, std::span(kTwo).first(1)), 1);
    EXPECT_EQ(apply_migrations(db, kTwo), 1);
    EXPECT_EQ(schema_version(db), 2);
}

// Version 2 creates a table and then fails on an insert into a missing table. The expected state
// is version 1, no table named half and notes still present, so migration 2 is undone as a whole
// while migration 1 stays committed.
TEST(StoreMigrations, AFailingMigrationLeavesNoTraceAndKeepsEarlierOnes) {
    constexpr std::array kBroken{
        kTwo[0],
        Migration{2, "half", "CREATE TABLE half (x TEXT); INSERT INTO nowhere VALUES (1);"},
    };
    Database db = Database::open(":memory:");
    EXPECT_THROW(apply_migrations(db, kBroken), StoreError);
    EXPECT_EQ(schema_version(db), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'half'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'notes'"), 1);
}

// One list starts at 2 with no 1, and the other runs 2 before 1. Both are refused before anything
// is applied, so the version stays 0.
TEST(StoreMigrations, RefuseAListWithGapsOrDisorder) {
    constexpr std::array kGap{kTwo[1]};
    constexpr std::array kSwapped{kTwo[1], kTwo[0]};
    Database db = Database::open(":memory:");
    EXPECT_THROW(apply_migrations(db, kGap), StoreError);
    EXPECT_THROW(apply_migrations(db, kSwapped), StoreError);
    EXPECT_EQ(schema_version(db), 0);
}

// The database is at version 2 but the list knows only version 1, so applying must throw rather
// than silently do nothing.
TEST(StoreMigrations, RefuseADatabaseFromANewerProgram) {
    Database db = Database::open(":memory:");
    apply_migrations(db, kTwo);
    EXPECT_THROW(apply_migrations(db, std::span(kTwo).first(1)), StoreError);
}

// Store::open applies the service migrations itself, so the version equals the number of service
// migrations.
TEST(StoreMigrations, TheServiceSchemaHasTheSettingsTable) {
    Store store = Store::open(":memory:");
    store.with([](Database& db) {
        EXPECT_EQ(schema_version(db), static_cast<int>(service_migrations().size()));
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'settings'"), 1);
    });
}

// WAL applies to file databases, which is why this opens a real file instead of ":memory:".
TEST(StoreDatabase, OpensFilesInWalMode) {
    const lumora::testing::TempDir dir;
    Database db = Database::open((dir.path() / "wal.db").string());
    Statement mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.column_text(0), "wal");
}

// A second statement, blank text or a syntax error all throw. A trailing semicolon followed by
// whitespace is still accepted as one statement.
TEST(StoreDatabase, PrepareTakesExactlyOneStatement) {
    Database db = Database::open(":memory:");
    EXPECT_THROW(db.prepare("SELECT 1; DROP TABLE x"), StoreError);
    EXPECT_THROW(db.prepare("   "), StoreError);
    EXPECT_THROW(db.prepare("SELEKT 1"), StoreError);
    EXPECT_NO_THROW(db.prepare("SELECT 1;  \n"));
}

// The key holds a quote and SQL text. Because it is bound, it is stored and read back exactly, and
// a count of 1 shows the settings table survived with one row.
TEST(StoreDatabase, BoundTextIsDataNeverSql) {
    Store store = Store::open(":memory:");
    store.with([](Database& db) {
        const std::string hostile = "x'); DROP TABLE settings; --";
        put_setting(db, hostile, "v");
        EXPECT_EQ(get_setting(db, hostile), "v");
        EXPECT_EQ(count_settings(db), 1);
    });
}

// A Transaction destroyed without commit rolls back, so the first write vanishes. Only the
// committed second write remains.
TEST(StoreDatabase, TransactionRollsBackUnlessCommitted) {
    Store store = Store::open(":memory:");
    store.with([](Database& db) {
        {
            Transaction tx(db);
            put_setting(db, "a", "1");
        }
        EXPECT_EQ(count_settings(db), 0);
        {
            Transaction tx(db);
            put_setting(db, "a", "1");
            tx.commit();
        }
        EXPECT_EQ(count_settings(db), 1);
    });
}

// The second put replaces the first value. all_settings is expected in key order, so app_version
// comes before audit_mode.
TEST(StoreSettings, PutReplacesAndGetReads) {
    Store store = Store::open(":memory:");
    store.with([](Database& db) {
        EXPECT_FALSE(get_setting(db, "audit_mode").has_value());
        put_setting(db, "audit_mode", "false");
        put_setting(db, "audit_mode", "true");
        put_setting(db, "app_version", "1.7.4");
        EXPECT_EQ(get_setting(db, "audit_mode"), "true");
        EXPECT_EQ(all_settings(db), (std::vector<std::pair<std::string, std::string>>{
                                        {"app_version", "1.7.4"}, {"audit_mode", "true"}}));
    });
}

struct FlagCase {
    std::string text;
    // An empty optional means the text is not a recognised flag at all, as opposed to false.
    std::optional<bool> flag;
};

class StoreFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(StoreFlags, ParseSettingFlags) { EXPECT_EQ(parse_flag(GetParam().text), GetParam().flag); }

// The table expects case-insensitive matching with surrounding whitespace ignored (" TRUE\n" gives
// true). 1, on and yes mean true and 0, off and no mean false. An empty string or near misses such
// as "truee" and "2" give no value.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreFlags,
    ::testing::Values(FlagCase{"true", true}, FlagCase{" TRUE\n", true}, FlagCase{"1", true},
                      FlagCase{"on", true}, FlagCase{"yes", true}, FlagCase{"false", false},
                      FlagCase{"0", false}, FlagCase{"Off", false}, FlagCase{"no", false},
                      FlagCase{"", std::nullopt}, FlagCase{"maybe", std::nullopt},
                      FlagCase{"truee", std::nullopt}, FlagCase{"2", std::nullopt}));

}  // namespace
}  // namespace lumora::store
