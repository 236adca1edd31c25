/*
 * Wraps SQLite's C interface so the shop code only deals with owning objects and exceptions.
 * Database owns one connection, Statement owns one prepared statement, and Transaction brackets
 * work between BEGIN IMMEDIATE and COMMIT, rolling back if it is destroyed uncommitted. Every
 * failing SQLite call becomes a StoreError carrying the connection's message. prepare accepts
 * exactly one statement, while execute_script runs several in order. The connection is opened with
 * SQLITE_OPEN_NOMUTEX, so a Database must not be used from two threads at the same time.
 */
#include "store/database.hpp"

#include <sqlite3.h>

#include <cctype>
#include <utility>

namespace lumora::store {
namespace {

// A locked database is retried for up to five seconds before a call fails as busy.
constexpr int kBusyTimeoutMs = 5000;

std::string describe(sqlite3* db, std::string_view what) {
    std::string text(what);
    text += ": ";
    // A null handle means SQLite could not even allocate the connection, so there is no message to
    // ask for.
    text += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    return text;
}

bool only_whitespace(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p)) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

// sqlite3_finalize does nothing for a null handle, which is what a moved-from Statement holds.
Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source is left with a null statement so its destructor finalizes nothing; db_ is only a
// borrowed pointer and is simply copied.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void Statement::check_bind(int rc) const {
    if (rc != SQLITE_OK) {
        throw StoreError(describe(db_, "bind failed"));
    }
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the viewed string may end before the statement
// is stepped.
Statement& Statement::bind_text(int index, std::string_view value) {
    check_bind(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind_int(int index, std::int64_t value) {
    check_bind(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind_double(int index, double value) {
    check_bind(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind_null(int index) {
    check_bind(sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
    check_bind(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

// SQLITE_ROW means a row is ready and SQLITE_DONE means the statement finished; every other code,
// including busy after the timeout, throws.
bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw StoreError(describe(db_, "statement failed"));
}

// Steps to completion and discards any rows, for statements whose result is not read.
void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    // Rewinds the statement and sets every parameter back to NULL so it can be bound and run
    // again.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::column_is_null(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

std::string Statement::column_text(int index) const {
    // The text is fetched before its length, so the length describes the text form of the value. A
    // NULL column gives an empty string just like empty text; column_is_null tells them apart.
    const auto* text = sqlite3_column_text(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    if (text == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }

double Statement::column_double(int index) const { return sqlite3_column_double(stmt_, index); }

std::string Statement::column_blob(int index) const {
    const void* bytes = sqlite3_column_blob(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, and both become an
    // empty string.
    if (bytes == nullptr) {
        return {};
    }
    return {static_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

Database::Database(sqlite3* db) : db_(db) {}

// close_v2 defers the real close until every statement of the connection is finalized, and accepts
// a null handle from a moved-from Database.
Database::~Database() { sqlite3_close_v2(db_); }

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Database Database::open(const std::string& path) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Wrapped before rc is checked so that the handle SQLite returns on failure is still closed
    // when the exception unwinds.
    Database db(raw);
    if (rc != SQLITE_OK) {
        throw StoreError(describe(raw, "cannot open database " + path));
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // journal_mode answers with the mode in force; an in-memory database
    // stays "memory", which is fine for it.
    Statement mode = db.prepare("PRAGMA journal_mode=WAL");
    mode.step();
    // Foreign-key enforcement is a setting of each connection, so it is switched on at every open.
    db.execute("PRAGMA foreign_keys=ON");
    db.execute("PRAGMA synchronous=NORMAL");
    return db;
}

// SQLite prepares only the first statement and points tail past it. An empty or comment-only text
// prepares to a null statement. Any text left after the first statement is rejected, so "SELECT 1;
// " passes but "SELECT 1; SELECT 2" throws instead of silently skipping the second.
Statement Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        throw StoreError(describe(db_, "cannot prepare statement"));
    }
    // Wrapped before the checks below so the prepared statement is finalized if one of them
    // throws.
    Statement statement(db_, stmt);
    if (stmt == nullptr) {
        throw StoreError("cannot prepare statement: empty SQL");
    }
    if (!only_whitespace(tail, sql.data() + sql.size())) {
        throw StoreError("cannot prepare statement: more than one statement");
    }
    return statement;
}

void Database::execute(std::string_view sql) { prepare(sql).run(); }

void Database::execute_script(std::string_view sql) {
    const char* next = sql.data();
    const char* const end = sql.data() + sql.size();
    // Stops when only whitespace is left, because preparing that would yield a null statement and
    // never move past it.
    while (next < end && !only_whitespace(next, end)) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &stmt, &tail);
        if (rc != SQLITE_OK) {
            throw StoreError(describe(db_, "cannot prepare statement"));
        }
        Statement statement(db_, stmt);
        // Advanced before running, so each pass prepares the statement that follows the one just
        // consumed.
        next = tail;
        if (stmt != nullptr) {  // a lone comment or semicolon prepares to nothing
            statement.run();
        }
    }
}

// Both read the connection's most recent insert or change, so they must be called right after the
// statement they describe.
std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

int Database::changes() const { return sqlite3_changes(db_); }

// IMMEDIATE takes the write lock at once, so reads made inside the transaction cannot be
// invalidated by another writer before this one writes. A busy lock is waited on up to the busy
// timeout.
Transaction::Transaction(Database& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // StoreError from ROLLBACK is swallowed so the destructor never throws while an exception is
    // already unwinding.
    if (!done_) {
        try {
            db_.execute("ROLLBACK");
        } catch (const StoreError&) {
            // The connection already rolled back on its own (for example
            // after a failed COMMIT); nothing is left to undo.
        }
    }
}

void Transaction::commit() {
    // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still attempts a
    // ROLLBACK.
    db_.execute("COMMIT");
    done_ = true;
}

}  // namespace lumora::store
