// A thin owner of one SQLite connection and its prepared statements. Every
// statement, fixed schema text included, goes through sqlite3_prepare_v2 so
// that values only ever travel as bound parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace lumora::store {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in the SQL text (?1, ?2, ...).
    Statement& bind_text(int index, std::string_view value);
    Statement& bind_int(int index, std::int64_t value);
    Statement& bind_double(int index, double value);
    Statement& bind_null(int index);
    // Bytes that are not text (pictures): stored as a BLOB, read back as is.
    Statement& bind_blob(int index, std::string_view bytes);

    // Advances to the next row; false once the statement is done.
    bool step();
    // Runs a statement that returns no rows to completion.
    void run();
    void reset();

    bool column_is_null(int index) const;
    std::string column_text(int index) const;
    std::int64_t column_int(int index) const;
    double column_double(int index) const;
    std::string column_blob(int index) const;

private:
    void check_bind(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class Database {
public:
    // Opens (creating if needed) the file, in WAL mode with a busy timeout and
    // foreign keys enforced. ":memory:" gives a private in-memory database.
    static Database open(const std::string& path);

    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Exactly one statement; trailing text other than whitespace is refused.
    Statement prepare(std::string_view sql);
    // One statement without parameters, run to completion.
    void execute(std::string_view sql);
    // Several statements separated by semicolons, each prepared and run in
    // turn (fixed schema text only).
    void execute_script(std::string_view sql);

    std::int64_t last_insert_rowid() const;
    int changes() const;

private:
    explicit Database(sqlite3* db);

    sqlite3* db_;
};

// BEGIN IMMEDIATE on construction; rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&&) = delete;
    Transaction& operator=(Transaction&&) = delete;

    void commit();

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace lumora::store
