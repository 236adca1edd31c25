/*
 * Opens the file and applies pending migrations before wrapping the connection, so a failing
 * migration throws before any Store exists.
 */
#include "store/store.hpp"

#include "store/schema.hpp"

namespace lumora::store {

Store::Store(Database db) : db_(std::move(db)) {}

Store::Store(Store&& other) noexcept : db_(std::move(other.db_)) {}

Store Store::open(const std::string& path) {
    Database db = Database::open(path);
    apply_migrations(db, service_migrations());
    return Store(std::move(db));
}

}  // namespace lumora::store
