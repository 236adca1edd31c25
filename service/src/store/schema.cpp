#include "store/schema.hpp"

#include <array>

#include "shop/accounts_schema.hpp"
#include "shop/admin_schema.hpp"
#include "shop/after_sales_schema.hpp"
#include "shop/ai_schema.hpp"
#include "shop/catalogue_admin_schema.hpp"
#include "shop/catalogue_schema.hpp"
#include "shop/orders_schema.hpp"
#include "shop/purchases_schema.hpp"
#include "shop/skills_schema.hpp"
#include "shop/support_schema.hpp"

namespace lumora::store {
namespace {

// Append only: a released migration is never edited, a change is a new one.
constexpr std::array kMigrations{
    Migration{1, "settings",
              "CREATE TABLE settings ("
              " key TEXT PRIMARY KEY,"
              " value TEXT NOT NULL)"},
    // Times are milliseconds since the epoch. Addresses are kept lower-cased;
    // NOCASE also keeps two spellings of one address from becoming two
    // customers. A customer without a password signs in by mailed code.
    // Only a digest of each session token is kept, so a copy of the store
    // cannot be used to act as a customer.
    Migration{2, "customers",
              "CREATE TABLE customers ("
              " id INTEGER PRIMARY KEY,"
              " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
              " balance_cents INTEGER NOT NULL DEFAULT 0 CHECK (balance_cents >= 0),"
              " email_verified INTEGER NOT NULL DEFAULT 0,"
              " password_hash TEXT,"
              " created_at INTEGER NOT NULL);"
              "CREATE TABLE customer_sessions ("
              " token_sha256 TEXT PRIMARY KEY,"
              " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
              " created_at INTEGER NOT NULL,"
              " expires_at INTEGER NOT NULL) WITHOUT ROWID;"
              "CREATE INDEX customer_sessions_by_customer ON customer_sessions(customer_id);"
              "CREATE TABLE presence ("
              " visitor_id TEXT PRIMARY KEY,"
              " email TEXT NOT NULL DEFAULT '',"
              " path TEXT NOT NULL DEFAULT '',"
              " lat REAL,"
              " lng REAL,"
              " geo_country TEXT NOT NULL DEFAULT '',"
              " place TEXT NOT NULL DEFAULT '',"
              " user_agent TEXT NOT NULL DEFAULT '',"
              " ip TEXT NOT NULL DEFAULT '',"
              " first_seen INTEGER NOT NULL,"
              " last_seen INTEGER NOT NULL);"
              "CREATE INDEX presence_by_last_seen ON presence(last_seen)"},
    Migration{3, "catalogue", shop::kCatalogueSchemaSql},
    Migration{4, "orders and stock", shop::kOrdersSchemaSql},
    Migration{5, "sign-in codes, balance, recharges and mail", shop::kAccountsSchemaSql},
    Migration{6, "balance purchases, partner orders and idempotency", shop::kPurchasesSchemaSql},
    Migration{7, "customer-service chat, uploads and chat codes", shop::kSupportSchemaSql},
    Migration{8, "staff accounts, sessions and sign-in hand-offs", shop::kAdminSchemaSql},
    Migration{9, "reissues, supplier purchases and cost snapshots", shop::kAfterSalesSchemaSql},
    Migration{10, "catalogue administration: suppliers, rules, logical variants, bindings",
              shop::kCatalogueAdminSchemaSql},
    Migration{11, "a logical variant for every supplier item", shop::kBackfillLogicalVariantsSql},
    Migration{12, "AI providers, usage rows and edited prompts", shop::kAiSchemaSql},
    Migration{13, "skills, their files and stored assets", shop::kSkillsSchemaSql},
};

}  // namespace

std::span<const Migration> service_migrations() { return kMigrations; }

}  // namespace lumora::store
