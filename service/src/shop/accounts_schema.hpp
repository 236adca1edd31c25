// The tables behind customer sign-in, the balance and outgoing mail.
//
// Nothing here holds a secret in a usable form: one-time codes are kept as
// salted digests, passwords as salted scrypt. Money is in US cents.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kAccountsSchemaSql =
    // One-time codes mailed for signing in or resetting a password. A new
    // code for an address and purpose retires the older ones, so at most one
    // is live; `attempts` counts wrong guesses against it.
    "CREATE TABLE login_codes ("
    " id INTEGER PRIMARY KEY,"
    " email TEXT NOT NULL COLLATE NOCASE,"
    " purpose TEXT NOT NULL CHECK (purpose IN ('login', 'reset')),"
    " code_salt TEXT NOT NULL,"
    " code_sha256 TEXT NOT NULL,"
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " created_at INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL,"
    " used_at INTEGER);"
    "CREATE INDEX login_codes_by_email ON login_codes(email, purpose, id);"
    // Failed password checks, so that guessing is slowed per address.
    "CREATE TABLE auth_failures ("
    " id INTEGER PRIMARY KEY,"
    " email TEXT NOT NULL COLLATE NOCASE,"
    " at INTEGER NOT NULL);"
    "CREATE INDEX auth_failures_by_email ON auth_failures(email, at);"
    // A balance top-up waits for its payment like an order does. The
    // provider's word that it was paid (provider_paid_at) and the crediting
    // (status 1) are separate facts: whoever sees the first credits it, once.
    "CREATE TABLE recharges ("
    " id INTEGER PRIMARY KEY,"
    " order_id TEXT NOT NULL UNIQUE,"
    " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
    " amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),"
    " pay_method TEXT NOT NULL CHECK (pay_method IN ('weixin', 'nowpayments')),"
    " amount_fen INTEGER,"
    " pay_code TEXT UNIQUE,"
    " pay_currency TEXT,"
    " pay_network TEXT,"
    " pay_address TEXT,"
    " pay_amount TEXT,"
    " pay_memo TEXT,"
    " status INTEGER NOT NULL DEFAULT 0 CHECK (status IN (0, 1, 2)),"
    " provider_paid_at INTEGER,"
    " credited_at INTEGER,"
    " created_at INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL);"
    "CREATE INDEX recharges_by_status ON recharges(status, expires_at);"
    // Every movement of a balance. A recharge can appear at most once, which
    // the store itself guarantees.
    "CREATE TABLE ledger ("
    " id INTEGER PRIMARY KEY,"
    " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
    " type TEXT NOT NULL CHECK (type IN ('recharge', 'purchase', 'refund', 'adjust')),"
    " delta_cents INTEGER NOT NULL,"
    " balance_after_cents INTEGER NOT NULL CHECK (balance_after_cents >= 0),"
    " memo TEXT,"
    " recharge_id INTEGER UNIQUE REFERENCES recharges(id),"
    " created_at INTEGER NOT NULL);"
    "CREATE INDEX ledger_by_customer ON ledger(customer_id, created_at, id);"
    // Mail waiting to go out (or, without an SMTP server, kept for the
    // development mail page).
    "CREATE TABLE outbox ("
    " id INTEGER PRIMARY KEY,"
    " recipient TEXT NOT NULL,"
    " subject TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " kind TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " next_try_at INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX outbox_by_recipient ON outbox(recipient COLLATE NOCASE, id);"
    "CREATE INDEX outbox_by_next_try ON outbox(next_try_at)";

}  // namespace lumora::shop
