#include "store/schema.hpp"

#include <array>

namespace lumora::store {
namespace {

// Append only: a released migration is never edited, a change is a new one.
constexpr std::array kMigrations{
    Migration{1, "settings",
              "CREATE TABLE settings ("
              " key TEXT PRIMARY KEY,"
              " value TEXT NOT NULL)"},
};

}  // namespace

std::span<const Migration> service_migrations() { return kMigrations; }

}  // namespace lumora::store
